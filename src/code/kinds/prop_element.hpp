#pragma once
// Elements that are props (sprites, text boxes, groups, maps, particle systems) carry the
// VisibleObject, GroupChild and UIObject mixins over any engine prop class.
#include <memory>
#include <string>

#include "code/elements/element.hpp"
#include "code/mixins/group_child.hpp"
#include "code/mixins/ui_object.hpp"
#include "code/mixins/visible_object.hpp"
#include "engine/gfx/prop.hpp"

namespace game {

// An element over an engine prop class P (eng::Prop, eng::TextBox, ...).
template <class P>
class PropElement : public P, public Element, public VisibleObject, public GroupChild, public UIObject {
 public:
  explicit PropElement(std::string kind)
      : Element(std::move(kind)),
        VisibleObject(static_cast<eng::Prop&>(*this)),
        GroupChild(static_cast<Element&>(*this)),
        UIObject(static_cast<eng::Prop&>(*this)) {}

  // UIObject's setLoc and setScl replace the engine's.
  void setLoc(double x, double y) { UIObject::setLoc(x, y); }
  void setScl(double sx, double sy) { UIObject::setScl(sx, sy); }
  // Re-parenting takes the element out of its group.
  void setParent(const std::shared_ptr<eng::Transform>& parent) {
    P::setParent(parent);
    clearGroup();
  }
  using VisibleObject::setVisible;

 protected:
  // The mixin parts in the order the factories apply them.
  void addGroupChildPart() {
    addCleanUpPart([this] { cleanUpGroupChild(); });
  }
  void addVisiblePart() {
    addCleanUpPart([this] { cleanUpVisible(); });
  }
};

}  // namespace game
