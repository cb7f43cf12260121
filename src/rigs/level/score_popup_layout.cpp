/*
 * Places digits in two passes, because centring needs the total width first.
 */
#include "rigs/level/score_popup_layout.hpp"

#include <string>

namespace game::score_popup {

std::vector<PlacedDigit> layout(long long value) {
  const std::string text = std::to_string(value < 0 ? -value : value);
  std::vector<PlacedDigit> out;
  double total = 0;
  for (char c : text) {
    const auto& d = kDigits[static_cast<std::size_t>(c - '0')];
    out.push_back({d.picture, d.width, 0});
    total += d.width;
  }
  double offset = 0;
  // For 10 the widths 16 and 25 total 41, giving centres -12.5 and 8.
  for (auto& d : out) {
    offset += d.width / 2;
    d.x = offset - total / 2;
    offset += d.width / 2;
  }
  return out;
}

}  // namespace game::score_popup
