#include "engine/gfx/cover_mask.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

void CoverMask::reset(int widthPx, int heightPx) {
  blocksX_ = std::max(0, (widthPx + kBlock - 1) / kBlock);
  blocksY_ = std::max(0, (heightPx + kBlock - 1) / kBlock);
  words_ = (blocksX_ + 63) / 64;
  bits_.assign(static_cast<std::size_t>(words_) * blocksY_, 0);
  count_ = 0;
}

bool CoverMask::covers(const PixelRect& r) const {
  if (empty()) return false;
  // Blocks touched: those the rectangle overlaps at all.
  const int bx0 = std::max(0, static_cast<int>(std::floor(r.x0 / kBlock)));
  const int by0 = std::max(0, static_cast<int>(std::floor(r.y0 / kBlock)));
  const int bx1 = std::min(blocksX_ - 1, static_cast<int>(std::floor(r.x1 / kBlock)));
  const int by1 = std::min(blocksY_ - 1, static_cast<int>(std::floor(r.y1 / kBlock)));
  for (int y = by0; y <= by1; ++y) {
    const std::uint64_t* row = bits_.data() + static_cast<std::size_t>(y) * words_;
    for (int x = bx0; x <= bx1; ++x)
      if (!(row[x >> 6] & (std::uint64_t{1} << (x & 63)))) return false;
  }
  return true;
}

void CoverMask::add(const PixelRect& r) {
  // Blocks wholly inside: from the first block boundary at or after x0 to the last at or before x1.
  const int bx0 = std::max(0, static_cast<int>(std::ceil(r.x0 / kBlock)));
  const int by0 = std::max(0, static_cast<int>(std::ceil(r.y0 / kBlock)));
  const int bx1 = std::min(blocksX_, static_cast<int>(std::floor(r.x1 / kBlock)));
  const int by1 = std::min(blocksY_, static_cast<int>(std::floor(r.y1 / kBlock)));
  for (int y = by0; y < by1; ++y) {
    std::uint64_t* row = bits_.data() + static_cast<std::size_t>(y) * words_;
    for (int x = bx0; x < bx1; ++x) {
      const std::uint64_t bit = std::uint64_t{1} << (x & 63);
      if (!(row[x >> 6] & bit)) row[x >> 6] |= bit, ++count_;
    }
  }
}

}  // namespace eng
