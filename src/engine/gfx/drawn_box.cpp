/*
 * Takes a prop's local box, moves its corners through world space to window pixels and returns the
 * upright box around them.
 */
#include "engine/gfx/drawn_box.hpp"

#include "engine/gfx/layer.hpp"
#include "engine/gfx/prop.hpp"
#include "engine/gfx/text_box.hpp"

namespace eng {

std::optional<Rect> drawnBox(const Prop& p, const Layer& layer) {
  std::optional<Rect> local;
  if (const auto* t = dynamic_cast<const TextBox*>(&p)) {
    for (const auto& g : t->layout().glyphs) local = local ? local->united(g.box) : g.box;
  } else {
    local = p.getBounds();
  }
  if (!local) return std::nullopt;
  std::optional<Rect> out;
  // All four corners are needed, because under rotation any of them can become the outermost one.
  for (double x : {local->x0, local->x1})
    for (double y : {local->y0, local->y1}) {
      const auto w = p.modelToWorld(x, y);
      const auto px = layer.worldToWnd(w.x, w.y);
      const Rect r{px.x, px.y, px.x, px.y};
      out = out ? out->united(r) : r;
    }
  return out;
}

}  // namespace eng
