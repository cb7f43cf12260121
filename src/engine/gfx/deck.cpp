#include "engine/gfx/deck.hpp"

#include "engine/gfx/internal/draw_context.hpp"

namespace eng {

void Deck::drawCell(DrawContext& dc, unsigned index, const Rect& cell, bool flipX, bool flipY) const {
  const auto b = bounds(index);
  if (!b || b->width() == 0 || b->height() == 0) return;
  // Map the picture's box onto the cell, mirrored about the cell's centre when flipped.
  const double sx = cell.width() / b->width() * (flipX ? -1 : 1);
  const double sy = cell.height() / b->height() * (flipY ? -1 : 1);
  const double bcx = (b->xMin() + b->xMax()) / 2, bcy = (b->yMin() + b->yMax()) / 2;
  const double ccx = (cell.xMin() + cell.xMax()) / 2, ccy = (cell.yMin() + cell.yMax()) / 2;
  Affine m{sx, 0, 0, sy, ccx - sx * bcx, ccy - sy * bcy};
  const Affine saved = dc.toClip;
  dc.toClip = saved * m;
  draw(dc, index);
  dc.toClip = saved;
}

}  // namespace eng
