#pragma once
// An axis-aligned rectangle; (x0, y0) and (x1, y1) are opposite corners in the order given.
#include <algorithm>

namespace eng {

struct Rect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  // The rectangle with (x0, y0) its lower and (x1, y1) its upper corner.
  static Rect spanning(double ax, double ay, double bx, double by) {
    return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
  }
  double xMin() const { return std::min(x0, x1); }
  double xMax() const { return std::max(x0, x1); }
  double yMin() const { return std::min(y0, y1); }
  double yMax() const { return std::max(y0, y1); }
  double width() const { return xMax() - xMin(); }
  double height() const { return yMax() - yMin(); }
  double centerX() const { return (x0 + x1) / 2; }
  double centerY() const { return (y0 + y1) / 2; }
  bool contains(double x, double y) const { return x >= xMin() && x <= xMax() && y >= yMin() && y <= yMax(); }
  // The smallest rectangle holding both.
  Rect united(const Rect& o) const {
    return {std::min(xMin(), o.xMin()), std::min(yMin(), o.yMin()), std::max(xMax(), o.xMax()),
            std::max(yMax(), o.yMax())};
  }
};

}  // namespace eng
