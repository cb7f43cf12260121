/*
 * Gives a prop its layer, visibility, group and UI-scaling behaviour. Layer and group are
 * remembered through weak references, so either may go away first and is locked before use.
 * Showing and hiding means inserting the prop into the remembered layer or removing it, which is
 * why setLayer has to come before setVisible.
 */
#include "code/kinds/prop_element.hpp"

#include "code/context.hpp"
#include "code/elements/layer_element.hpp"
#include "code/kinds/group.hpp"
#include "code/log.hpp"
#include "engine/anim/seek_move.hpp"
#include "engine/log.hpp"

namespace game {

// Works only once a shared pointer owns the prop, so not from a constructor.
std::shared_ptr<eng::Prop> PropBehaviour::shared() const {
  return std::static_pointer_cast<eng::Prop>(prop_->shared_from_this());
}

void PropBehaviour::setLayer(const std::shared_ptr<Layer>& layer) {
  auto current = layer_.lock();
  // Setting the same layer again does not bring back a prop that setVisible(false) took out; a
  // different layer does insert it.
  if (layer == current) return;
  if (current) current->removeProp(prop_);
  layer_.reset();
  if (layer) {
    layer->insertProp(shared());
    layer_ = layer;
  }
}

void PropBehaviour::setVisible(bool visible) {
  visibleFlag_ = visible;
  auto layer = layer_.lock();
  if (!layer) {
    eng::logLine(
        "WARNING: setVisible was called before setLayer. since setLayer will cause the object to appear, you "
        "probably shouldn't do this.");
    return;
  }
  // layer_ stays set while the prop is hidden, so a later setVisible(true) knows where to put it
  // back.
  if (visible)
    layer->insertProp(shared());
  else
    layer->removeProp(prop_);
}

void PropBehaviour::cleanUpVisible() {
  log::res("\tcleanUp decorateAsVisibleObject");
  visibleFlag_.reset();
  if (auto layer = layer_.lock()) layer->removeProp(prop_);
  layer_.reset();
}

void PropBehaviour::setGroup(const std::shared_ptr<Group>& group) {
  if (group == group_.lock()) return;
  // Leaving the old group first keeps the prop from being listed in two groups.
  clearGroup();
  if (!group) return;
  group->insertChild(element_->self());
  group_ = group;
}

void PropBehaviour::clearGroup() {
  if (auto g = group_.lock())
    g->removeChild(element_);
  group_.reset();
}

void PropBehaviour::cleanUpGroupChild() {
  log::res("\tcleanUp decorateAsGroupChild");
  clearGroup();
}

// Converts the present location and scale once, then sets ui_ so that setLoc and setScl convert
// later values. With uiScaleX 2, a prop at x 10 moves to 20, and setLoc with x 15 then puts it at
// 30. A second call would scale again, from 20 to 40.
void PropBehaviour::decorateAsUIObject() {
  auto* c = GameContext::current();
  const double sx = c ? c->screen.logical.uiScaleX : 1, sy = c ? c->screen.logical.uiScaleY : 1;
  const auto loc = prop_->getLoc();
  const auto scl = prop_->getScl();
  prop_->setLoc(loc.x * sx, loc.y * sy);
  prop_->setScl(scl.x * sx, scl.y * sy);
  ui_ = true;
}

void PropBehaviour::setLoc(double x, double y) {
  auto* c = GameContext::current();
  if (ui_ && c)
    prop_->setLoc(x * c->screen.logical.uiScaleX, y * c->screen.logical.uiScaleY);
  else
    prop_->setLoc(x, y);
}

void PropBehaviour::setScl(double sx, double sy) {
  auto* c = GameContext::current();
  if (ui_ && c)
    prop_->setScl(sx * c->screen.logical.uiScaleX, sy * c->screen.logical.uiScaleY);
  else
    prop_->setScl(sx, sy);
}

std::shared_ptr<eng::AttrTween> PropBehaviour::seekUILoc(double x, double y, double time, eng::Ease ease) {
  auto* c = GameContext::current();
  const double sx = c ? c->screen.logical.uiScaleX : 1, sy = c ? c->screen.logical.uiScaleY : 1;
  // Callers get null when there is nothing to run the tween on. The target is scaled whether or
  // not ui_ is set, unlike in setLoc.
  if (!c || !c->actions) return nullptr;
  return eng::seekLoc(*c->actions, shared(), x * sx, y * sy, time, ease);
}

}  // namespace game
