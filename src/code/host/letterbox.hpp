#pragma once
// The logical screen: how many design units the whole pixel screen shows, and the UI scale.
// A screen smaller than the 960 x 640 design shows at least the whole design, scaled, with more
// room along its longer side; a larger one shows one unit per pixel.
namespace game {

struct LogicalScreen {
  double unitsX = 0, unitsY = 0;      // SCREEN_UNITS_X, SCREEN_UNITS_Y
  double uiScaleX = 0, uiScaleY = 0;  // UI_SCALE_X, UI_SCALE_Y
};

inline constexpr double kTargetWidth = 960;   // TARGET_WIDTH
inline constexpr double kTargetHeight = 640;  // TARGET_HEIGHT

LogicalScreen computeLetterbox(double screenWidth, double screenHeight);

}  // namespace game
