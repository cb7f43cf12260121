#pragma once
// Which parts of the window later draws paint opaquely, in blocks of 8 by 8 pixels: the renderer
// fills it from the last draw of a frame backwards, so a tile that lies wholly in covered blocks
// cannot show and is not drawn. Coordinates are GL window pixels (rows from the bottom).
#include <cstdint>
#include <vector>

namespace eng {

// A window-pixel rectangle, x0 < x1 and y0 < y1 when not empty.
struct PixelRect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

class CoverMask {
 public:
  static constexpr int kBlock = 8;

  void reset(int widthPx, int heightPx);
  bool empty() const { return count_ == 0; }
  int count() const { return count_; }
  // Every pixel of the window covered.
  bool full() const { return count_ == blocksX_ * blocksY_ && count_ > 0; }
  // Whether every block that the rectangle touches is covered (a rectangle wholly off the window
  // touches none).
  bool covers(const PixelRect& r) const;
  // Marks the blocks that lie wholly inside the rectangle.
  void add(const PixelRect& r);

 private:
  int blocksX_ = 0, blocksY_ = 0, words_ = 0, count_ = 0;
  std::vector<std::uint64_t> bits_;
};

}  // namespace eng
