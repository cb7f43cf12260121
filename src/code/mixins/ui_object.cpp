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
  ui_ = true;
}

void UIObject::setLoc(double x, double y) {
  auto* c = GameContext::current();
  if (ui_ && c)
    prop_->setLoc(x * c->screen.logical.uiScaleX, y * c->screen.logical.uiScaleY);
  else
    prop_->setLoc(x, y);
}

void UIObject::setScl(double sx, double sy) {
  auto* c = GameContext::current();
  if (ui_ && c)
    prop_->setScl(sx * c->screen.logical.uiScaleX, sy * c->screen.logical.uiScaleY);
  else
    prop_->setScl(sx, sy);
}

std::shared_ptr<eng::AttrTween> UIObject::seekUILoc(double x, double y, double time, eng::Ease ease) {
  auto* c = GameContext::current();
  const double sx = c ? c->screen.logical.uiScaleX : 1, sy = c ? c->screen.logical.uiScaleY : 1;
  if (!c || !c->actions) return nullptr;
  return eng::seekLoc(*c->actions, std::static_pointer_cast<eng::Prop>(prop_->shared_from_this()), x * sx, y * sy,
                      time, ease);
}

}  // namespace game
