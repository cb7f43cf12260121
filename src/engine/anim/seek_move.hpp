#pragma once
// Starting seeks and moves of a target's attributes (see AttrTween). Each starts the action on the
// manager and returns it, so a thread can `co_await waitFor(action)`; the first change comes at the
// next simulation step.
#include <memory>
#include <vector>

#include "engine/anim/attr_tween.hpp"

namespace eng {

class ActionManager;

// Eases each attribute from its current value to the given one.
std::shared_ptr<AttrTween> seek(ActionManager& m, const std::shared_ptr<AttrTarget>& target,
                                std::vector<AttrValue> goals, double time, Ease ease = kDefaultEase);
// Adds each amount to its attribute over the time.
std::shared_ptr<AttrTween> move(ActionManager& m, const std::shared_ptr<AttrTarget>& target,
                                std::vector<AttrValue> amounts, double time, Ease ease = kDefaultEase);

std::shared_ptr<AttrTween> seekLoc(ActionManager& m, const std::shared_ptr<AttrTarget>& target, double x, double y,
                                   double time, Ease ease = kDefaultEase);
std::shared_ptr<AttrTween> moveLoc(ActionManager& m, const std::shared_ptr<AttrTarget>& target, double dx, double dy,
                                   double time, Ease ease = kDefaultEase);
std::shared_ptr<AttrTween> seekRot(ActionManager& m, const std::shared_ptr<AttrTarget>& target, double degrees,
                                   double time, Ease ease = kDefaultEase);
std::shared_ptr<AttrTween> moveRot(ActionManager& m, const std::shared_ptr<AttrTarget>& target, double degrees,
                                   double time, Ease ease = kDefaultEase);
std::shared_ptr<AttrTween> seekScl(ActionManager& m, const std::shared_ptr<AttrTarget>& target, double sx, double sy,
                                   double time, Ease ease = kDefaultEase);
std::shared_ptr<AttrTween> moveScl(ActionManager& m, const std::shared_ptr<AttrTarget>& target, double dsx, double dsy,
                                   double time, Ease ease = kDefaultEase);
std::shared_ptr<AttrTween> seekColor(ActionManager& m, const std::shared_ptr<AttrTarget>& target, double r, double g,
                                     double b, double a, double time, Ease ease = kDefaultEase);

}  // namespace eng
