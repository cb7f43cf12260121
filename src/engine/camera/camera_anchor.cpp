/*
 * Shifts the local rectangle by the world location: the default one at (100, 50) spans (36, -14)
 * to (164, 114).
 */
#include "engine/camera/camera_anchor.hpp"

namespace eng {

Rect CameraAnchor::worldRect() const {
  const Vec2 p = getWorldLoc();
  return {p.x + rect_.x0, p.y + rect_.y0, p.x + rect_.x1, p.y + rect_.y1};
}

}  // namespace eng
