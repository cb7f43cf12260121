#pragma once
// An anim is a timer whose time drives attributes of targets through curves. Each link reads its
// curve at the anim's time and either sets the attribute to that value (absolute) or adds the
// curve's change over the step to it (relative: the attribute moves by the curve's change since the
// anim started, so relative links add up with moves and other anims, and a looping relative link
// keeps adding each pass's change). Without a span set, the anim's span is [0, the time of the
// latest key of its curves]. Targets are held weakly; an anim whose targets are all gone stops.
#include <memory>
#include <vector>

#include "engine/anim/anim_curve.hpp"
#include "engine/anim/timer.hpp"
#include "engine/attr.hpp"

namespace eng {

class Anim : public Timer {
 public:
  explicit Anim(ActionManager& manager) : Timer(manager) {}

  void addLink(std::shared_ptr<const AnimCurve> curve, std::weak_ptr<AttrTarget> target, Attr attr,
               bool relative = false);
  void clearLinks() { links_.clear(); }
  std::size_t linkCount() const { return links_.size(); }

 protected:
  void onStart() override;
  double defaultLength() const override;
  void onAdvance(const std::vector<Piece>& pieces) override;

 private:
  struct Link {
    std::shared_ptr<const AnimCurve> curve;
    std::weak_ptr<AttrTarget> target;
    Attr attr;
    bool relative;
  };
  std::vector<Link> links_;
};

}  // namespace eng
