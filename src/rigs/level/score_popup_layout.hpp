#pragma once
// Where the digits of a score popup stand: side by side, centred on the scoring point, each with
// its own width.
#include <array>
#include <vector>

#include "generated/sprite_indices.hpp"

namespace game::score_popup {

struct DigitLook {
  int picture;   // of the gameplay deck
  double width;  // world units
};

inline constexpr std::array<DigitLook, 10> kDigits = {{
    {SD_GAMEPLAY_SCORE_DIGIT_SMALL_0, 25},
    {SD_GAMEPLAY_SCORE_DIGIT_SMALL_1, 16},
    {SD_GAMEPLAY_SCORE_DIGIT_SMALL_2, 23},
    {SD_GAMEPLAY_SCORE_DIGIT_SMALL_3, 24},
    {SD_GAMEPLAY_SCORE_DIGIT_SMALL_4, 21},
    {SD_GAMEPLAY_SCORE_DIGIT_SMALL_5, 21},
    {SD_GAMEPLAY_SCORE_DIGIT_SMALL_6, 22},
    {SD_GAMEPLAY_SCORE_DIGIT_SMALL_7, 25},
    {SD_GAMEPLAY_SCORE_DIGIT_SMALL_8, 24},
    {SD_GAMEPLAY_SCORE_DIGIT_SMALL_9, 21},
}};

struct PlacedDigit {
  int picture;
  double width;
  double x;  // the digit's centre, relative to the scoring point
};

// The digits of a whole number of 0 or more, left to right (a negative value shows its magnitude).
std::vector<PlacedDigit> layout(long long value);

}  // namespace game::score_popup
