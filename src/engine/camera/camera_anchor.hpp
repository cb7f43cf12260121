#pragma once
// A transform with a rectangle around its origin that a camera fitter keeps in view. The rectangle
// is taken around the anchor's world location (parents move it; rotation and scale do not turn or
// size it).
#include "engine/rect.hpp"
#include "engine/transform.hpp"

namespace eng {

class CameraAnchor : public Transform {
 public:
  void setRect(double x0, double y0, double x1, double y1) { rect_ = Rect::spanning(x0, y0, x1, y1); }
  Rect getRect() const { return rect_; }
  // The rectangle in world coordinates.
  Rect worldRect() const;

 private:
  Rect rect_{-64, -64, 64, 64};
};

}  // namespace eng
