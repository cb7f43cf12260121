#pragma once
// What the title screen's trays share: whether a dialog (the reset question or the nickname
// prompt) is up, and the release point of this frame in layer coordinates.
namespace game {

struct TitleShared {
  bool dialogOn = false;
  double x1 = 0, y1 = 0;
};

}  // namespace game
