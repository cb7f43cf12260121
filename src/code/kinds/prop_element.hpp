#pragma once
// Elements that are props (sprites, text boxes, groups, maps, particle systems) share the
// VisibleObject, GroupChild and UIObject behaviour, added here over any engine prop class.
//
// VisibleObject: visibility is layer membership. setLayer moves the prop to a layer (inserting
// shows it whatever the flag says); setVisible records the flag and inserts or removes the prop.
// GroupChild: setGroup joins a group (the group parents the prop), clearGroup leaves it; any
// setParent takes the prop out of its group. UIObject: positions and scales in design units,
// multiplied by the UI scale.
#include <memory>
#include <optional>

#include "code/elements/element.hpp"
#include "engine/anim/attr_tween.hpp"
#include "engine/gfx/prop.hpp"

namespace game {

class Layer;
class Group;

// The behaviour, written once over eng::Prop.
class PropBehaviour {
 public:
  PropBehaviour(eng::Prop& prop, Element& element) : prop_(&prop), element_(&element) {}
  virtual ~PropBehaviour() = default;
  PropBehaviour(const PropBehaviour&) = delete;
  PropBehaviour& operator=(const PropBehaviour&) = delete;

  // VisibleObject
  void setLayer(const std::shared_ptr<Layer>& layer);
  std::shared_ptr<Layer> getLayer() const { return layer_.lock(); }
  void setVisible(bool visible);
  // The recorded flag: true when made, no value after a clean-up until the next setVisible.
  std::optional<bool> isVisible() const { return visibleFlag_; }
  void cleanUpVisible();

  // GroupChild
  void setGroup(const std::shared_ptr<Group>& group);
  void clearGroup();
  std::shared_ptr<Group> getGroup() const { return group_.lock(); }
  void cleanUpGroupChild();

  // UIObject
  void decorateAsUIObject();
  bool isUIObject() const { return ui_; }
  void setLoc(double x, double y);
  void setScl(double sx, double sy);
  std::shared_ptr<eng::AttrTween> seekUILoc(double x, double y, double time, eng::Ease ease);

 private:
  std::shared_ptr<eng::Prop> shared() const;
  eng::Prop* prop_;
  Element* element_;
  std::weak_ptr<Layer> layer_;
  std::weak_ptr<Group> group_;
  std::optional<bool> visibleFlag_ = true;
  bool ui_ = false;
};

// An element over an engine prop class P (eng::Prop, eng::TextBox, ...).
template <class P>
class PropElement : public P, public Element, public PropBehaviour {
 public:
  explicit PropElement(std::string kind) : Element(std::move(kind)), PropBehaviour(static_cast<eng::Prop&>(*this), static_cast<Element&>(*this)) {}

  // UIObject's setLoc and setScl replace the engine's.
  void setLoc(double x, double y) { PropBehaviour::setLoc(x, y); }
  void setScl(double sx, double sy) { PropBehaviour::setScl(sx, sy); }
  // Re-parenting takes the element out of its group.
  void setParent(const std::shared_ptr<eng::Transform>& parent) {
    P::setParent(parent);
    clearGroup();
  }
  void setVisible(bool v) { PropBehaviour::setVisible(v); }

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
