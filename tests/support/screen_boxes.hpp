#pragma once
// Where props draw on the window, for layout checks of a screen at rest (the engine's drawnBox),
// and how boxes lie to each other.
#include <optional>
#include <ostream>

#include "engine/gfx/drawn_box.hpp"
#include "engine/gfx/layer.hpp"
#include "engine/gfx/prop.hpp"
#include "engine/gfx/text_box.hpp"
#include "engine/rect.hpp"

namespace testsupport {

using eng::drawnBox;

// Whether two boxes share more than `slack` pixels in both directions.
inline bool overlaps(const eng::Rect& a, const eng::Rect& b, double slack = 0) {
  const double w = std::min(a.xMax(), b.xMax()) - std::max(a.xMin(), b.xMin());
  const double h = std::min(a.yMax(), b.yMax()) - std::max(a.yMin(), b.yMin());
  return w > slack && h > slack;
}

// Whether `inner` lies within `outer`, give or take `slack` pixels.
inline bool within(const eng::Rect& inner, const eng::Rect& outer, double slack = 0) {
  return inner.xMin() >= outer.xMin() - slack && inner.xMax() <= outer.xMax() + slack &&
         inner.yMin() >= outer.yMin() - slack && inner.yMax() <= outer.yMax() + slack;
}

}  // namespace testsupport

namespace eng {
inline std::ostream& operator<<(std::ostream& o, const Rect& r) {
  return o << "[" << r.xMin() << ", " << r.yMin() << " .. " << r.xMax() << ", " << r.yMax() << "]";
}
}  // namespace eng
