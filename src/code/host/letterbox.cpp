/*
 * Works out how many design units the screen shows by comparing its aspect with the design's 1.5,
 * then derives the UI scale.
 */
#include "code/host/letterbox.hpp"

namespace game {

LogicalScreen computeLetterbox(double w, double h) {
  LogicalScreen s;
  const double design = kTargetWidth / kTargetHeight;
  const double aspect = w / h;
  if (h < kTargetHeight || w < kTargetWidth) {
    if (design < aspect) {
      // An 800 x 480 screen has aspect 1.667, giving about 1066.7 x 640 units and uiScaleX 1.11.
      s.unitsY = kTargetHeight;
      s.unitsX = kTargetHeight * aspect;
    } else if (aspect < design) {
      s.unitsX = kTargetWidth;
      s.unitsY = kTargetWidth / aspect;
    } else {
      s.unitsX = kTargetWidth;
      s.unitsY = kTargetHeight;
    }
  } else {
    s.unitsX = w;
    s.unitsY = h;
  }
  s.uiScaleX = s.unitsX / kTargetWidth;
  s.uiScaleY = s.unitsY / kTargetHeight;
  return s;
}

}  // namespace game
