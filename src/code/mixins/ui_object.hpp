#pragma once
// UIObject: positions and scales in design units, multiplied by the UI scale (the logical screen
// over 960 by 640). Decorating scales the current location and scale once.
#include <memory>
#include <utility>

#include "engine/anim/attr_tween.hpp"
#include "engine/gfx/prop.hpp"

namespace game {

class UIObject {
 public:
  explicit UIObject(eng::Prop& prop) : prop_(&prop) {}
  virtual ~UIObject() = default;
  UIObject(const UIObject&) = delete;
  UIObject& operator=(const UIObject&) = delete;

  // Each decoration scales the current location and scale once more, and setLoc and setScl by the
  // UI scale once per decoration (each wraps the previous one).
  void decorateAsUIObject();
  void setLoc(double x, double y);
  void setScl(double sx, double sy);
  std::shared_ptr<eng::AttrTween> seekUILoc(double x, double y, double time, eng::Ease ease);

 private:
  // The UI scale to the power of the number of decorations.
  std::pair<double, double> factor() const;
  eng::Prop* prop_;
  int decorations_ = 0;
};

}  // namespace game
