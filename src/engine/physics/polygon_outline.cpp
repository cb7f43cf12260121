/*
 * Prepares outlines for polygon fixtures using the signs of cross products, where positive means a
 * left turn. triangulate first turns the outline counter-clockwise, since its corner tests rely on
 * that winding, then clips one corner per pass until three points remain.
 */
#include "engine/physics/polygon_outline.hpp"

#include <algorithm>

namespace eng {
namespace {

double cross(const Vec2& o, const Vec2& a, const Vec2& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool inTriangle(const Vec2& p, const Vec2& a, const Vec2& b, const Vec2& c) {
  // Points on an edge count as inside, so a corner touching a candidate ear blocks it.
  return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

}  // namespace

double signedArea2(const std::vector<Vec2>& pts) {
  double s = 0;
  for (std::size_t i = 0, n = pts.size(); i < n; ++i) {
    const Vec2& a = pts[i];
    const Vec2& b = pts[(i + 1) % n];
    // The unit square from (0, 0) sums to 2 counter-clockwise and -2 clockwise.
    s += a.x * b.y - b.x * a.y;
  }
  return s;
}

std::vector<Vec2> counterClockwise(std::vector<Vec2> pts) {
  if (signedArea2(pts) < 0) std::reverse(pts.begin(), pts.end());
  return pts;
}

bool isConvex(const std::vector<Vec2>& ccw) {
  const std::size_t n = ccw.size();
  if (n < 3) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (cross(ccw[i], ccw[(i + 1) % n], ccw[(i + 2) % n]) <= 0) return false;
  return true;
}

std::vector<std::vector<Vec2>> triangulate(const std::vector<Vec2>& outline) {
  std::vector<Vec2> pts = counterClockwise(outline);
  std::vector<std::vector<Vec2>> out;
  while (pts.size() > 3) {
    const std::size_t n = pts.size();
    bool clipped = false;
    for (std::size_t i = 0; i < n; ++i) {
      const Vec2& a = pts[(i + n - 1) % n];
      const Vec2& b = pts[i];
      const Vec2& c = pts[(i + 1) % n];
      const double turn = cross(a, b, c);
      if (turn < 0) continue;  // a reflex corner is no ear
      if (turn == 0) {         // a straight corner adds nothing
        pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(i));
        clipped = true;
        break;
      }
      bool empty = true;
      for (std::size_t j = 0; j < n && empty; ++j) {
        if (j == i || j == (i + 1) % n || j == (i + n - 1) % n) continue;
        if (inTriangle(pts[j], a, b, c)) empty = false;
      }
      if (!empty) continue;
      // a, b and c refer into pts, so the triangle is copied out before the erase shifts them.
      out.push_back({a, b, c});
      pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
      break;
    }
    if (!clipped) return {};  // not a simple outline
  }
  // A flat remainder is dropped, and fewer than three input points give an empty result.
  if (pts.size() == 3 && signedArea2(pts) > 0) out.push_back(pts);
  return out;
}

}  // namespace eng
