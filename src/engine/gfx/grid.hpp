#pragma once
// A grid of cells, each holding a tile number and two flip flags, drawn with a prop's deck.
//
// Cells are addressed (col, row), both from 1; row 1 is the bottom row. In the prop's model space
// cell (c, r) covers x from (c-1)*cellWidth to c*cellWidth and y from (r-1)*cellHeight to
// r*cellHeight. A repeating grid continues forever in that direction (the layer is tiled), and
// only the cells that can show are drawn.
//
// Cell value bit layout (the tile-map export's own; bits counted from 0): bit 31 (0x80000000) mirrors the tile left to
// right, bit 30 (0x40000000) mirrors it top to bottom, the low 30 bits are the tile number (0: an
// empty cell).
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/rect.hpp"

namespace eng {

class CoverMask;
class Deck;
class DeckRemapper;
struct DrawContext;

class Grid {
 public:
  static constexpr std::uint32_t FlipX = 0x80000000u;
  static constexpr std::uint32_t FlipY = 0x40000000u;
  static constexpr std::uint32_t TileMask = 0x3FFFFFFFu;

  static std::uint32_t tileOf(std::uint32_t cell) { return cell & TileMask; }
  static bool flipsX(std::uint32_t cell) { return (cell & FlipX) != 0; }
  static bool flipsY(std::uint32_t cell) { return (cell & FlipY) != 0; }
  static std::uint32_t makeCell(std::uint32_t tile, bool flipX, bool flipY) {
    return (tile & TileMask) | (flipX ? FlipX : 0u) | (flipY ? FlipY : 0u);
  }

  void setSize(int width, int height, double cellWidth, double cellHeight);
  int width() const { return width_; }
  int height() const { return height_; }
  double cellWidth() const { return cellW_; }
  double cellHeight() const { return cellH_; }

  // Sets row r (from 1, the bottom row) from its cells left to right; extra values are ignored.
  void setRow(int row, std::span<const std::uint32_t> cells);
  void setCell(int col, int row, std::uint32_t value);
  // Cell value; outside the grid 0, unless the grid repeats in that direction.
  std::uint32_t cell(int col, int row) const;
  void setFlips(int col, int row, bool flipX, bool flipY);

  void setRepeat(bool x, bool y) { repeatX_ = x, repeatY_ = y; }
  bool repeatsX() const { return repeatX_; }
  bool repeatsY() const { return repeatY_; }

  // The model-space box of the whole grid (one period when it repeats).
  Rect extent() const { return {0, 0, width_ * cellW_, height_ * cellH_}; }
  // Which cell a model-space point falls in (may be outside 1..width / 1..height).
  void cellAt(double x, double y, int& col, int& row) const;

  // Draws the cells that can show. Returns the number of cells drawn.
  // Cells that lie wholly under what dc.hidden covers are skipped.
  int draw(DrawContext& dc, const Deck& deck, const DeckRemapper* remapper) const;
  // Adds the cells drawn into dc that show an opaque picture to the mask.
  void addCover(const DrawContext& dc, const Deck& deck, const DeckRemapper* remapper, CoverMask& mask) const;

 private:
  bool wrap(int& col, int& row) const;
  struct CellRange {
    long long c0, c1, r0, r1;
  };
  // The cells that can show through dc, as draw walks them; nullopt when none or too many.
  std::optional<CellRange> visibleCells(const DrawContext& dc) const;
  int width_ = 0, height_ = 0;
  double cellW_ = 1, cellH_ = 1;
  bool repeatX_ = false, repeatY_ = false;
  std::vector<std::uint32_t> cells_;
};

}  // namespace eng
