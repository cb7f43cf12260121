#pragma once
// Which pixels of the window later draws paint opaquely, one bit a pixel: the renderer fills it
// from the last draw of a frame backwards, so a tile whose pixels are all covered cannot show and
// is not drawn. Coordinates are GL window pixels (rows from the bottom); pixel (x, y) has its
// centre at (x + 0.5, y + 0.5), and a quad paints the pixels whose centres it holds.
#include <cstdint>
#include <vector>

namespace eng {

// A window-pixel rectangle, x0 < x1 and y0 < y1 when not empty.
struct PixelRect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

class CoverMask {
 public:
  void reset(int widthPx, int heightPx);
  bool empty() const { return !any_; }
  // Every pixel of the window covered.
  bool full() const;
  // Whether every pixel whose centre lies in the rectangle (edges included) is covered; a
  // rectangle that holds no pixel centre of the window is covered.
  bool covers(const PixelRect& r) const;
  // Marks the pixels whose centres lie strictly inside the rectangle.
  void add(const PixelRect& r);

 private:
  int width_ = 0, height_ = 0, words_ = 0;
  bool any_ = false;  // a pixel covered
  std::vector<std::uint64_t> bits_;
};

}  // namespace eng
