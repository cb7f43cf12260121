/*
 * A plain value whose width and height are non-negative only while x0 <= x1 and y0 <= y1; brace
 * initialisation does not check that.
 */
#pragma once
// An axis-aligned rectangle (x0, y0) to (x1, y1).
#include <algorithm>

namespace eng {

struct Rect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  // Takes two opposite corners in either order: (64, 64) and (-64, -64) give (-64, -64) to (64,
  // 64).
  static Rect spanning(double ax, double ay, double bx, double by) {
    return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
  }
  double width() const { return x1 - x0; }
  double height() const { return y1 - y0; }
  double centerX() const { return (x0 + x1) / 2; }
  double centerY() const { return (y0 + y1) / 2; }
  // A default Rect is the point (0, 0), not an empty set, so uniting with one pulls the origin in.
  Rect united(const Rect& o) const {
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
  }
};

}  // namespace eng
