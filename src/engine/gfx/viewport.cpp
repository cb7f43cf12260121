/*
 * Converts between world units, window pixels and clip space, which runs from -1 to 1 with y up; a
 * zero divisor gives zeros instead.
 */
#include "engine/gfx/viewport.hpp"

namespace eng {

Affine Viewport::worldToClip() const {
  const double ux = unitsX(), uy = unitsY();
  if (ux == 0 || uy == 0) return {0, 0, 0, 0, 0, 0};
  return {2.0 / ux, 0, 0, 2.0 / uy, offX_, offY_};
}

Vec2 Viewport::windowToClip(double wx, double wy) const {
  const double w = rect_.width(), h = rect_.height();
  if (w == 0 || h == 0) return {0, 0};
  // In a viewport from 0 to 800, wx = 200 gives -0.5.
  return {(wx - rect_.xMin()) / w * 2 - 1, 1 - (wy - rect_.yMin()) / h * 2};
}

Vec2 Viewport::clipToWindow(double cx, double cy) const {
  return {rect_.xMin() + (cx + 1) / 2 * rect_.width(), rect_.yMin() + (1 - cy) / 2 * rect_.height()};
}

}  // namespace eng
