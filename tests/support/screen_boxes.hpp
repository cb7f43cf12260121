#pragma once
// Where props draw on the window, for layout checks of a screen at rest: the box of a picture
// (its bounds) or of a text's glyphs (its ink, not its rectangle), in window pixels, y down.
#include <optional>
#include <ostream>

#include "engine/gfx/layer.hpp"
#include "engine/gfx/prop.hpp"
#include "engine/gfx/text_box.hpp"
#include "engine/rect.hpp"

namespace testsupport {

inline std::optional<eng::Rect> drawnBox(const eng::Prop& p, const eng::Layer& layer) {
  std::optional<eng::Rect> local;
  if (const auto* t = dynamic_cast<const eng::TextBox*>(&p)) {
    for (const auto& g : t->layout().glyphs) local = local ? local->united(g.box) : g.box;
  } else {
    local = p.getBounds();
  }
  if (!local) return std::nullopt;
  std::optional<eng::Rect> out;
  for (double x : {local->x0, local->x1})
    for (double y : {local->y0, local->y1}) {
      const auto w = p.modelToWorld(x, y);
      const auto px = layer.worldToWnd(w.x, w.y);
      const eng::Rect r{px.x, px.y, px.x, px.y};
      out = out ? out->united(r) : r;
    }
  return out;
}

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
