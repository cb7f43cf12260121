/*
 * Converts design-unit positions and scales to screen size before they reach the prop. Decorating
 * multiplies what the prop already has and counts itself in decorations_, from which factor works
 * out the multiplier for later setLoc and setScl calls. Without a current context the scale is 1.
 */
#include "code/mixins/ui_object.hpp"

#include "code/context.hpp"
#include "engine/anim/seek_move.hpp"

namespace game {

void UIObject::decorateAsUIObject() {
  auto* c = GameContext::current();
  const double sx = c ? c->screen.logical.uiScaleX : 1, sy = c ? c->screen.logical.uiScaleY : 1;
  const auto loc = prop_->getLoc();
  const auto scl = prop_->getScl();
  prop_->setLoc(loc.x * sx, loc.y * sy);
  prop_->setScl(scl.x * sx, scl.y * sy);
  ++decorations_;
}

std::pair<double, double> UIObject::factor() const {
  auto* c = GameContext::current();
  double fx = 1, fy = 1;
  // With a uiScaleX of 1.5, two decorations give an x factor of 2.25; none give 1.
  for (int i = 0; c && i < decorations_; ++i) {
    fx *= c->screen.logical.uiScaleX;
    fy *= c->screen.logical.uiScaleY;
  }
  return {fx, fy};
}

void UIObject::setLoc(double x, double y) {
  const auto [fx, fy] = factor();
  prop_->setLoc(x * fx, y * fy);
}

void UIObject::setScl(double sx, double sy) {
  const auto [fx, fy] = factor();
  prop_->setScl(sx * fx, sy * fy);
}

std::shared_ptr<eng::AttrTween> UIObject::seekUILoc(double x, double y, double time, eng::Ease ease) {
  auto* c = GameContext::current();
  const double sx = c ? c->screen.logical.uiScaleX : 1, sy = c ? c->screen.logical.uiScaleY : 1;
  // No tween starts without a context and its actions.
  if (!c || !c->actions) return nullptr;
  return eng::seekLoc(*c->actions, std::static_pointer_cast<eng::Prop>(prop_->shared_from_this()), x * sx, y * sy, time,
                      ease);
}

}  // namespace game
