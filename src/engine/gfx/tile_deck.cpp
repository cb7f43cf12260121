/*
 * Maps tile numbers to texture rectangles, draws them as quads, and tells for each tile whether it
 * is opaque and which part of it is painted. Those two answers need a scan of texels, so they are
 * worked out on first request and kept per tile in known_. Changing the texture or the grid
 * empties that table, and known() sizes it anew at the next question. Drawing and both scans get
 * their rectangle from tileUV().
 */
#include "engine/gfx/tile_deck.hpp"

#include <cmath>
#include <utility>

#include "engine/gfx/internal/draw_context.hpp"
#include "engine/gfx/texture.hpp"

namespace eng {

void TileDeck::setSize(int tilesAcross, int tilesDown, double cellWidth, double cellHeight, double cellOffsetX,
                       double cellOffsetY, double tileWidth, double tileHeight) {
  // A count of 0 or less leaves a deck without tiles; the range check in tileUV() then returns
  // before it divides by across_.
  across_ = tilesAcross > 0 ? tilesAcross : 0;
  down_ = tilesDown > 0 ? tilesDown : 0;
  cellW_ = cellWidth, cellH_ = cellHeight, offX_ = cellOffsetX, offY_ = cellOffsetY;
  tileW_ = tileWidth, tileH_ = tileHeight;
  known_.clear();
}

// The index must already be checked to lie in 1 to tileCount(), as 0 would wrap round in the
// subtraction.
TileDeck::Known& TileDeck::known(unsigned index) const {
  if (known_.size() != tileCount()) known_.assign(tileCount(), Known{});
  return known_[index - 1];
}

bool TileDeck::opaqueCell(unsigned index) const {
  if (!texture_ || index < 1 || index > tileCount()) return false;
  Known& k = known(index);
  if (k.opaque < 0) {
    // Linear sampling reads half a texel past the rectangle's edges: look one texel further.
    const Rect uv = *tileUV(index);
    const double w = texture_->width(), h = texture_->height();
    // A tile over texels 16 to 32 asks about 15 to 33, so a tile with a clear neighbour right
    // beside it does not count as opaque.
    k.opaque = texture_->opaque(
                   static_cast<int>(std::floor(uv.xMin() * w - 0.5)), static_cast<int>(std::floor(uv.yMin() * h - 0.5)),
                   static_cast<int>(std::ceil(uv.xMax() * w + 0.5)), static_cast<int>(std::ceil(uv.yMax() * h + 0.5)))
                   ? 1
                   : 0;
  }
  return k.opaque == 1;
}

std::optional<Rect> TileDeck::paintedPart(unsigned index) const {
  // With nothing to examine, the answer is the whole cell; nullopt is kept for tiles found to be
  // clear all over.
  if (!texture_ || index < 1 || index > tileCount()) return Rect{0, 0, 1, 1};
  Known& k = known(index);
  if (k.painted < 0) {
    // What linear sampling can reach: the rectangle and a texel around it; a painted texel
    // there spreads half a texel further, so the part grows by a texel on every side.
    const Rect uv = *tileUV(index);
    const double w = texture_->width(), h = texture_->height();
    const double u0 = uv.xMin() * w, v0 = uv.yMin() * h, u1 = uv.xMax() * w, v1 = uv.yMax() * h;
    const auto box =
        texture_->paintedBox(static_cast<int>(std::floor(u0 - 0.5)), static_cast<int>(std::floor(v0 - 0.5)),
                             static_cast<int>(std::ceil(u1 + 0.5)), static_cast<int>(std::ceil(v1 + 0.5)));
    k.painted = box ? 1 : 0;
    // The part is in fractions of the tile, measured from its top-left in the texture. For a tile
    // from 16 to 32 with paint from 20 to 24, it runs from (20 - 1 - 16) / 16 = 0.1875 to (24 + 1
    // - 16) / 16 = 0.5625. A tile without width or height would divide by zero and takes the whole
    // cell.
    if (box && u1 > u0 && v1 > v0)
      k.part = {std::max(0.0, (box->x0 - 1 - u0) / (u1 - u0)), std::max(0.0, (box->y0 - 1 - v0) / (v1 - v0)),
                std::min(1.0, (box->x1 + 1 - u0) / (u1 - u0)), std::min(1.0, (box->y1 + 1 - v0) / (v1 - v0))};
    else
      k.part = {0, 0, 1, 1};
  }
  if (k.painted == 0) return std::nullopt;
  return k.part;
}

std::optional<Rect> TileDeck::tileUV(unsigned k) const {
  if (k < 1 || k > tileCount()) return std::nullopt;
  // With 4 tiles across, tile 6 lies in column 1, row 1, both counted from 0.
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
  // Swapping texture edges mirrors the picture while the quad stays in place.
  if (flipX) std::swap(t.x0, t.x1);
  if (flipY) std::swap(t.y0, t.y1);
  Vec2 pos[4] = {
      {cell.xMin(), cell.yMin()}, {cell.xMax(), cell.yMin()}, {cell.xMax(), cell.yMax()}, {cell.xMin(), cell.yMax()}};
  Vec2 tex[4] = {{t.x0, t.y1}, {t.x1, t.y1}, {t.x1, t.y0}, {t.x0, t.y0}};
  dc.quad(texture_.get(), pos, tex);
}

}  // namespace eng
