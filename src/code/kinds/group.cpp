/*
 * Keeps shared ownership of a list of children and passes priority, visibility and colour changes
 * down to them, through nested groups as well. Each pass finds out by dynamic_cast what a child
 * can do and skips those without the matching base. Clean-up empties the list and with it the
 * group's hold on its children.
 */
#include "code/kinds/group.hpp"

#include <algorithm>

#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "code/log.hpp"
#include "engine/anim/seek_move.hpp"

namespace game {

Group::Group() : PropElement<eng::Prop>("group") {
  addCleanUpPart([this] {
    log::res("cleanUp group");
    children_.clear();
  });
  addGroupChildPart();
}

void Group::insertChild(const ElementPtr& child) {
  if (!child) return;
  // A child that is no transform still joins the list, only without a parent.
  if (auto* t = dynamic_cast<eng::Transform*>(child.get()))
    t->setParent(std::static_pointer_cast<eng::Transform>(eng::Prop::shared_from_this()));
  children_.push_back(child);
}

void Group::removeChild(const Element* child) {
  // Matches by address; a pointer that is not in the list, null included, changes nothing.
  auto it = std::find_if(children_.begin(), children_.end(), [child](const ElementPtr& c) { return c.get() == child; });
  if (it != children_.end()) children_.erase(it);
}

void Group::setPriority(int p) {
  for (auto c : children_) {
    // Group is tested first because a group is also a Prop and would otherwise be taken for a
    // leaf.
    if (auto* g = dynamic_cast<Group*>(c.get()))
      g->setPriority(p);
    else if (auto* prop = dynamic_cast<eng::Prop*>(c.get()))
      prop->setPriority(p);
  }
}

void Group::setVisible(bool v) {
  // Each child's own setVisible: a group passes it on, a tile map shows or hides its map prop.
  for (auto c : children_)
    if (auto* b = dynamic_cast<VisibleObject*>(c.get())) b->setVisible(v);
}

void Group::seekColor(double r, double g, double b, double a, double time, eng::Ease ease) {
  auto* ctx = GameContext::current();
  for (auto c : children_) {
    if (auto* grp = dynamic_cast<Group*>(c.get())) {
      grp->seekColor(r, g, b, a, time, ease);
    } else if (auto* prop = dynamic_cast<eng::Prop*>(c.get())) {
      // Without a current context or its actions, nested groups are still walked but no colour
      // change starts.
      if (ctx && ctx->actions)
        eng::seekColor(*ctx->actions, std::static_pointer_cast<eng::Prop>(prop->shared_from_this()), r, g, b, a, time,
                       ease);
    }
  }
}

std::shared_ptr<Group> makeGroup(Environment& env) { return env.add(Element::make<Group>()); }

}  // namespace game
