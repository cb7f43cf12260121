#pragma once
// A viewport: a rectangle of the window in pixels (top-left origin, y down) and how many world
// units it shows across and up. The world origin sits at the viewport's centre, moved by the
// offset, given in half-viewports (offset (-1, 1) puts the origin at the top-left corner). World y
// grows upward unless the vertical scale is negative.
#include "engine/rect.hpp"
#include "engine/transform.hpp"

namespace eng {

class Viewport {
 public:
  void setSize(double width, double height) { setSize(0, 0, width, height); }
  void setSize(double x0, double y0, double x1, double y1) { rect_ = {x0, y0, x1, y1}; }
  // World units shown across and up; 0 (the default) shows one unit per pixel.
  void setScale(double unitsX, double unitsY) { unitsX_ = unitsX, unitsY_ = unitsY; }
  void setOffset(double ox, double oy) { offX_ = ox, offY_ = oy; }

  const Rect& pixelRect() const { return rect_; }
  double unitsX() const { return unitsX_ != 0 ? unitsX_ : rect_.width(); }
  double unitsY() const { return unitsY_ != 0 ? unitsY_ : rect_.height(); }

  // World (after the camera) to clip space.
  Affine worldToClip() const;
  // Window pixels to clip space of this viewport, and back.
  Vec2 windowToClip(double wx, double wy) const;
  Vec2 clipToWindow(double cx, double cy) const;

 private:
  Rect rect_{0, 0, 0, 0};
  double unitsX_ = 0, unitsY_ = 0, offX_ = 0, offY_ = 0;
};

}  // namespace eng
