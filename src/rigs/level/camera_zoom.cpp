#include "rigs/level/camera_zoom.hpp"

#include <algorithm>

namespace game::camera {

double pinchScale(double targetScale, double distance, double previous) {
  if (previous <= 0 || distance <= 0) return targetScale;  // two fingers on one point: no step
  return std::max(kClosestZoom, targetScale / (distance / previous));
}

double keyScale(double targetScale, bool zoomIn) {
  return zoomIn ? std::max(kClosestZoom, targetScale - kKeyStep) : targetScale + kKeyStep;
}

}  // namespace game::camera
