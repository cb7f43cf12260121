#pragma once
// Segment geometry (the cannon's aim).
#include <cmath>
#include <numbers>
#include <utility>

namespace game::line {

// Direction from the first point to the second, in degrees.
inline double angle(double x1, double y1, double x2, double y2) {
  return std::atan2(y2 - y1, x2 - x1) * 180.0 / std::numbers::pi;
}
inline double length(double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); }
inline std::pair<double, double> center(double x1, double y1, double x2, double y2) {
  return {(x1 + x2) / 2, (y1 + y2) / 2};
}

}  // namespace game::line
