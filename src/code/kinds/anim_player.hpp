#pragma once
// The AnimPlayer element: an anim that records named curves, their keys and links before it is
// started once. The curves are engine curves made directly (not registered).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "code/elements/element.hpp"
#include "engine/anim/anim.hpp"
#include "engine/anim/anim_curve.hpp"

namespace game {

class Environment;

class AnimPlayer : public eng::Anim, public Element {
 public:
  explicit AnimPlayer(eng::ActionManager& m);

  // Errors: "missing parameter \"name\"", "this animPlayer already has a curve named \"<name>\"".
  void pushCurve(const std::string& name);
  // Error: "animPlayer:pushKey() called before animPlayer:pushCurve()".
  void pushKey(double time, double value, eng::Ease mode = eng::kDefaultEase);
  // Error: "could not find curve named \"<name>\"".
  void pushLink(const std::string& curveName, std::weak_ptr<eng::AttrTarget> target, eng::Attr attr,
                bool relative = false);
  // Sets the play mode (once by default, replacing an earlier setMode), links the curves and starts.
  void start(eng::PlayMode mode = eng::PlayMode::Once);

 private:
  struct Link {
    std::string curve;
    std::weak_ptr<eng::AttrTarget> target;
    eng::Attr attr;
    bool relative;
  };
  std::vector<std::pair<std::string, std::shared_ptr<eng::AnimCurve>>> curves_;
  std::shared_ptr<eng::AnimCurve> currentCurve_;
  std::vector<Link> links_;
};

std::shared_ptr<AnimPlayer> makeAnimPlayer(Environment& env);

}  // namespace game
