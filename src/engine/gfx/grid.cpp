#include "engine/gfx/grid.hpp"

#include <algorithm>
#include <cmath>

#include "engine/gfx/deck.hpp"
#include "engine/gfx/deck_remapper.hpp"
#include "engine/gfx/internal/draw_context.hpp"
#include "engine/gfx/shader.hpp"

namespace eng {

namespace {
constexpr long long kMaxCellsPerDraw = 1 << 20;  // a far zoom-out of a repeating grid stays bounded
}

void Grid::setSize(int width, int height, double cellWidth, double cellHeight) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  cellW_ = cellWidth;
  cellH_ = cellHeight;
  cells_.assign(static_cast<std::size_t>(width_) * height_, 0);
}

void Grid::setRow(int row, std::span<const std::uint32_t> cells) {
  if (row < 1 || row > height_) return;
  const int n = std::min(width_, static_cast<int>(cells.size()));
  for (int c = 0; c < n; ++c)
    cells_[static_cast<std::size_t>(row - 1) * width_ + c] = cells[static_cast<std::size_t>(c)];
}

void Grid::setCell(int col, int row, std::uint32_t value) {
  if (col < 1 || col > width_ || row < 1 || row > height_) return;
  cells_[static_cast<std::size_t>(row - 1) * width_ + (col - 1)] = value;
}

bool Grid::wrap(int& col, int& row) const {
  if (width_ == 0 || height_ == 0) return false;
  if (repeatX_) col = ((col - 1) % width_ + width_) % width_ + 1;
  if (repeatY_) row = ((row - 1) % height_ + height_) % height_ + 1;
  return col >= 1 && col <= width_ && row >= 1 && row <= height_;
}

std::uint32_t Grid::cell(int col, int row) const {
  if (!wrap(col, row)) return 0;
  return cells_[static_cast<std::size_t>(row - 1) * width_ + (col - 1)];
}

void Grid::setFlips(int col, int row, bool flipX, bool flipY) {
  if (col < 1 || col > width_ || row < 1 || row > height_) return;
  auto& v = cells_[static_cast<std::size_t>(row - 1) * width_ + (col - 1)];
  v = makeCell(tileOf(v), flipX, flipY);
}

void Grid::cellAt(double x, double y, int& col, int& row) const {
  col = static_cast<int>(std::floor(x / cellW_)) + 1;
  row = static_cast<int>(std::floor(y / cellH_)) + 1;
}

std::optional<Grid::CellRange> Grid::visibleCells(const DrawContext& dc) const {
  if (width_ == 0 || height_ == 0 || cellW_ <= 0 || cellH_ <= 0) return std::nullopt;
  const Rect vis = dc.visibleModelRect();
  if (vis.width() == 0 && vis.height() == 0) return std::nullopt;
  // Cells overlapping the visible box: c with (c-1)*w < x1 and c*w > x0.
  // A cell that only touches the visible edge is not drawn; the tolerance absorbs rounding.
  const double eps = 1e-7;
  long long c0 = static_cast<long long>(std::floor(vis.xMin() / cellW_ + eps)) + 1;
  long long c1 = static_cast<long long>(std::ceil(vis.xMax() / cellW_ - eps));
  long long r0 = static_cast<long long>(std::floor(vis.yMin() / cellH_ + eps)) + 1;
  long long r1 = static_cast<long long>(std::ceil(vis.yMax() / cellH_ - eps));
  if (!repeatX_) c0 = std::max(c0, 1LL), c1 = std::min(c1, static_cast<long long>(width_));
  if (!repeatY_) r0 = std::max(r0, 1LL), r1 = std::min(r1, static_cast<long long>(height_));
  if (c1 < c0 || r1 < r0 || (c1 - c0 + 1) * (r1 - r0 + 1) > kMaxCellsPerDraw) return std::nullopt;
  return CellRange{c0, c1, r0, r1};
}

void Grid::addCover(const DrawContext& dc, const Deck& deck, const DeckRemapper* remapper, CoverMask& mask) const {
  const auto range = visibleCells(dc);
  if (!range) return;
  const auto [c0, c1, r0, r1] = *range;
  for (long long r = r0; r <= r1; ++r)
    for (long long c = c0; c <= c1; ++c) {
      unsigned tile = tileOf(cell(static_cast<int>(c), static_cast<int>(r)));
      if (tile != 0 && remapper) tile = remapper->remap(tile);
      if (tile == 0 || !deck.opaqueCell(tile)) continue;
      PixelRect p;
      if (!dc.pixelBox({static_cast<double>(c - 1) * cellW_, static_cast<double>(r - 1) * cellH_,
                        static_cast<double>(c) * cellW_, static_cast<double>(r) * cellH_},
                       p))
        return;
      // A pixel counts only a little inside the cell (rounding on the way to the rasteriser), and
      // only inside the viewport it is drawn in. Neighbour cells share their edges exactly.
      constexpr double kSlack = 1.0 / 64;
      mask.add({std::max(p.x0 + kSlack, dc.viewport.x0), std::max(p.y0 + kSlack, dc.viewport.y0),
                std::min(p.x1 - kSlack, dc.viewport.x1), std::min(p.y1 - kSlack, dc.viewport.y1)});
    }
}

namespace {

// Whether a cell cannot show: every pixel that its painted part could touch (a pixel beyond its
// edges, and only inside the viewport's scissor) lies under later opaque tiles. With a shader
// that keeps clear texels clear, only the part of the tile that holds painted texels counts, and
// a tile clear all over never shows.
bool hiddenCell(const DrawContext& dc, const Deck& deck, unsigned tile, const Rect& box, bool flipX, bool flipY) {
  Rect part{0, 0, 1, 1};
  if (dc.shader && dc.shader->keepsOpacity()) {
    const auto painted = deck.paintedPart(tile);
    if (!painted) return true;
    part = *painted;
  }
  const double w = box.xMax() - box.xMin(), h = box.yMax() - box.yMin();
  // Fractions run from the tile's top-left corner: right along x, down from the cell's top.
  double fx0 = part.x0, fx1 = part.x1, fy0 = part.y0, fy1 = part.y1;
  if (flipX) std::swap(fx0, fx1), fx0 = 1 - fx0, fx1 = 1 - fx1;
  if (flipY) std::swap(fy0, fy1), fy0 = 1 - fy0, fy1 = 1 - fy1;
  const Rect sub{box.xMin() + fx0 * w, box.yMax() - fy1 * h, box.xMin() + fx1 * w, box.yMax() - fy0 * h};
  PixelRect p;
  if (!dc.pixelBox(sub, p)) return false;
  return dc.hidden->covers({std::max(p.x0 - 1, dc.viewport.x0), std::max(p.y0 - 1, dc.viewport.y0),
                            std::min(p.x1 + 1, dc.viewport.x1), std::min(p.y1 + 1, dc.viewport.y1)});
}

}  // namespace

int Grid::draw(DrawContext& dc, const Deck& deck, const DeckRemapper* remapper) const {
  const auto range = visibleCells(dc);
  if (!range) return 0;
  const auto [c0, c1, r0, r1] = *range;
  int drawn = 0;
  for (long long r = r0; r <= r1; ++r) {
    for (long long c = c0; c <= c1; ++c) {
      const std::uint32_t v = cell(static_cast<int>(c), static_cast<int>(r));
      unsigned tile = tileOf(v);
      if (tile == 0) continue;
      if (remapper) tile = remapper->remap(tile);
      if (tile == 0) continue;
      const Rect box{static_cast<double>(c - 1) * cellW_, static_cast<double>(r - 1) * cellH_,
                     static_cast<double>(c) * cellW_, static_cast<double>(r) * cellH_};
      if (dc.hidden && hiddenCell(dc, deck, tile, box, flipsX(v), flipsY(v))) continue;
      dc.opaqueQuad = dc.opaqueProp && deck.opaqueCell(tile);
      deck.drawCell(dc, tile, box, flipsX(v), flipsY(v));
      ++drawn;
    }
  }
  return drawn;
}

}  // namespace eng
