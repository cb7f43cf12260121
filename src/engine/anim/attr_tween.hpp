#pragma once
// Eased changes of a target's attributes over a time: seeks (to a value) and moves (by an amount).
//
// Both work by adding the eased share of a change each step, so they add up with other moves and
// with relative anims on the same attributes. A seek's change is the goal minus the attribute's
// value when the seek starts. A seek that starts on an attribute another running seek of the same
// target drives takes it over: the earlier seek lets go of it (and stops when it drives nothing any
// more), so the later seek wins. Moves never take over.
//
// The target is held weakly; when it goes away the action stops. Attributes that the target does
// not have are ignored. A time of 0 or less applies the whole change at the first step.
#include <memory>
#include <vector>

#include "engine/anim/action.hpp"
#include "engine/anim/ease.hpp"
#include "engine/attr.hpp"

namespace eng {

struct AttrValue {
  Attr attr;
  double value;
};

class AttrTween : public Action {
 public:
  enum class Kind { Seek, Move };

  AttrTween(ActionManager& manager, std::weak_ptr<AttrTarget> target, Kind kind, std::vector<AttrValue> values,
            double time, Ease ease);

  Kind kind() const { return kind_; }
  // Whether this tween is driving that attribute of that target now.
  bool drives(const AttrTarget* target, Attr a) const;

 protected:
  void onStart() override;
  void step(double dt) override;

 private:
  struct Item {
    Attr attr;
    double value;  // the goal of a seek, the amount of a move
    double change = 0;
  };
  void letGo(Attr a);

  std::weak_ptr<AttrTarget> target_;
  const AttrTarget* targetId_ = nullptr;
  Kind kind_;
  std::vector<Item> all_;    // as asked
  std::vector<Item> items_;  // what this run drives
  double time_;
  Ease ease_;
  double elapsed_ = 0;
  double done_ = 0;  // eased share applied so far
};

}  // namespace eng
