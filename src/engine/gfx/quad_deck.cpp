/*
 * Expands the geometry and texture rectangles into matching corner arrays and emits one quad;
 * without a texture, or for another index, nothing is drawn.
 */
#include "engine/gfx/quad_deck.hpp"

#include "engine/gfx/internal/draw_context.hpp"
#include "engine/gfx/texture.hpp"

namespace eng {

void QuadDeck::draw(DrawContext& dc, unsigned index) const {
  if (index != 1 || !texture_) return;
  Vec2 pos[4], uv[4];
  rectCorners(rect_, pos);
  rectCorners(uv_, uv);
  dc.quad(texture_.get(), pos, uv);
}

std::optional<Rect> QuadDeck::bounds(unsigned index) const {
  if (index != 1) return std::nullopt;
  return Rect{rect_.xMin(), rect_.yMin(), rect_.xMax(), rect_.yMax()};
}

}  // namespace eng
