#pragma once
// The commercial offer "scene-menu-commercial" (x, y, zone): asks whether to watch a video for
// coins and starts it on Yes. It pays nothing itself (a watched video's coins come later as a coin
// gift). Yes and No both raise EVENT_DONE; on Android and Kindle the back key answers No.
#include <memory>
#include <string>

#include "code/elements/scene.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/textbox.hpp"

namespace game {

class MenuCommercialScene : public Scene {
 public:
  static constexpr int EVENT_DONE = 1;
  static constexpr int kCoins = 25;  // the amount the offer names, for every zone

  std::string zone;
  std::shared_ptr<Sprite> yes, no;
  std::shared_ptr<Textbox> offer;

  // "FreeCoinsVideo" for the free-coins zone, "ResumeVideo" for any other.
  std::string eventPart() const;
};

}  // namespace game
