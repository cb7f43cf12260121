/*
 * Keeps a bitmap of covered window pixels in rows of 64-bit words, and marks or tests rectangles a
 * whole word at a time. add and covers both clip to the window and build their word masks with
 * span. They round in opposite directions, so a doubtful edge pixel is not marked but is asked
 * for. reset must set the size before either is of use.
 */
#include "engine/gfx/cover_mask.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// Bits x0 to x1 - 1 of word w (x counted over the whole row).
inline std::uint64_t span(int w, int x0, int x1) {
  // Word 1 with x from 60 to 69 (x1 = 70) gives lo = 0 and hi = 6, so its bits 0 to 5.
  const int lo = std::max(x0 - w * 64, 0), hi = std::min(x1 - w * 64, 64);
  if (lo >= hi) return 0;
  // Shifting a 64-bit value by 64 is undefined, so a full word is a case of its own.
  const std::uint64_t upTo = hi == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << hi) - 1;
  return upTo & ~((std::uint64_t{1} << lo) - 1);
}
}  // namespace

void CoverMask::reset(int widthPx, int heightPx) {
  width_ = std::max(widthPx, 0);
  height_ = std::max(heightPx, 0);
  words_ = (width_ + 63) / 64;
  bits_.assign(static_cast<std::size_t>(words_) * height_, 0);
  any_ = false;
}

bool CoverMask::full() const {
  if (!any_) return false;
  for (int y = 0; y < height_; ++y) {
    const std::uint64_t* row = bits_.data() + static_cast<std::size_t>(y) * words_;
    for (int w = 0; w < words_; ++w)
      if (row[w] != span(w, 0, width_)) return false;
  }
  return true;
}

bool CoverMask::covers(const PixelRect& r) const {
  // Pixels with centres in [x0, x1]: x + 0.5 >= x0 and x + 0.5 <= x1.
  const int px0 = std::max(0, static_cast<int>(std::ceil(r.x0 - 0.5)));
  // Edges 0.5 and 2.5 ask for pixels 0, 1 and 2 here, while add would mark only pixel 1.
  const int px1 = std::min(width_, static_cast<int>(std::floor(r.x1 - 0.5)) + 1);
  const int py0 = std::max(0, static_cast<int>(std::ceil(r.y0 - 0.5)));
  const int py1 = std::min(height_, static_cast<int>(std::floor(r.y1 - 0.5)) + 1);
  if (px0 >= px1 || py0 >= py1) return true;
  if (empty()) return false;
  for (int y = py0; y < py1; ++y) {
    const std::uint64_t* row = bits_.data() + static_cast<std::size_t>(y) * words_;
    for (int w = px0 / 64; w <= (px1 - 1) / 64; ++w) {
      const std::uint64_t want = span(w, px0, px1);
      if ((row[w] & want) != want) return false;
    }
  }
  return true;
}

void CoverMask::add(const PixelRect& r) {
  // Pixels with centres strictly inside: x + 0.5 > x0 and x + 0.5 < x1.
  const int px0 = std::max(0, static_cast<int>(std::floor(r.x0 - 0.5)) + 1);
  const int px1 = std::min(width_, static_cast<int>(std::ceil(r.x1 - 0.5)));
  const int py0 = std::max(0, static_cast<int>(std::floor(r.y0 - 0.5)) + 1);
  const int py1 = std::min(height_, static_cast<int>(std::ceil(r.y1 - 0.5)));
  if (px0 >= px1 || py0 >= py1) return;
  any_ = true;
  for (int y = py0; y < py1; ++y) {
    std::uint64_t* row = bits_.data() + static_cast<std::size_t>(y) * words_;
    for (int w = px0 / 64; w <= (px1 - 1) / 64; ++w) {
      row[w] |= span(w, px0, px1);
    }
  }
}

}  // namespace eng
