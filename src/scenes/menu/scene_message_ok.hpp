#pragma once
// The message popup "scene-message-ok" (x, y, text, action, value, title): a framed notice with
// an OK button and a close mark, pushed as a popup over any scene. OK runs the remote action it
// was given (source "push"), then the popup removes itself; the close mark only removes it.
#include "code/elements/scene.hpp"

namespace game {

class MessageOkScene : public Scene {
 public:
  static constexpr int EVENT_DONE = 1;
  // The not-enough-coins popup's numbers; this popup never raises them.
  static constexpr int EVENT_FREE_COINS = 2;
  static constexpr int EVENT_BUY_COINS = 3;
  // The text the popup shows (title and message).
  std::string shown;
};

}  // namespace game
