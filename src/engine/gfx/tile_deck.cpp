#include "engine/gfx/tile_deck.hpp"

#include <utility>

#include "engine/gfx/texture.hpp"

namespace eng {

void TileDeck::setSize(int tilesAcross, int tilesDown, double cellWidth, double cellHeight, double cellOffsetX,
                       double cellOffsetY, double tileWidth, double tileHeight) {
  across_ = tilesAcross > 0 ? tilesAcross : 0;
  down_ = tilesDown > 0 ? tilesDown : 0;
  cellW_ = cellWidth, cellH_ = cellHeight, offX_ = cellOffsetX, offY_ = cellOffsetY;
  tileW_ = tileWidth, tileH_ = tileHeight;
}

std::optional<Rect> TileDeck::tileUV(unsigned k) const {
  if (k < 1 || k > tileCount()) return std::nullopt;
  const int col = static_cast<int>((k - 1) % static_cast<unsigned>(across_));
  const int row = static_cast<int>((k - 1) / static_cast<unsigned>(across_));
  const double u0 = col * cellW_ + offX_, v0 = row * cellH_ + offY_;
  return Rect{u0, v0, u0 + tileW_, v0 + tileH_};
}

void TileDeck::draw(DrawContext& dc, unsigned index) const {
  drawCell(dc, index, Rect{rect_.xMin(), rect_.yMin(), rect_.xMax(), rect_.yMax()}, false, false);
}

std::optional<Rect> TileDeck::bounds(unsigned index) const {
  if (index < 1 || index > tileCount()) return std::nullopt;
  return Rect{rect_.xMin(), rect_.yMin(), rect_.xMax(), rect_.yMax()};
}

void TileDeck::drawCell(DrawContext& dc, unsigned index, const Rect& cell, bool flipX, bool flipY) const {
  auto uv = tileUV(index);
  if (!uv || !texture_) return;
  // Texture top-left is (x0, y0) of the UV rectangle; the cell's top is its larger y.
  Rect t = *uv;
  if (flipX) std::swap(t.x0, t.x1);
  if (flipY) std::swap(t.y0, t.y1);
  Vec2 pos[4] = {{cell.xMin(), cell.yMin()}, {cell.xMax(), cell.yMin()}, {cell.xMax(), cell.yMax()}, {cell.xMin(), cell.yMax()}};
  Vec2 tex[4] = {{t.x0, t.y1}, {t.x1, t.y1}, {t.x1, t.y0}, {t.x0, t.y0}};
  dc.quad(texture_.get(), pos, tex);
}

}  // namespace eng
