#pragma once
// UIObject: positions and scales in design units, multiplied by the UI scale (the logical screen
// over 960 by 640). Decorating scales the current location and scale once.
#include <memory>

#include "engine/anim/attr_tween.hpp"
#include "engine/gfx/prop.hpp"

namespace game {

class UIObject {
 public:
  explicit UIObject(eng::Prop& prop) : prop_(&prop) {}
  virtual ~UIObject() = default;
  UIObject(const UIObject&) = delete;
  UIObject& operator=(const UIObject&) = delete;

  void decorateAsUIObject();
  bool isUIObject() const { return ui_; }
  void setLoc(double x, double y);
  void setScl(double sx, double sy);
  std::shared_ptr<eng::AttrTween> seekUILoc(double x, double y, double time, eng::Ease ease);

 private:
  eng::Prop* prop_;
  bool ui_ = false;
};

}  // namespace game
