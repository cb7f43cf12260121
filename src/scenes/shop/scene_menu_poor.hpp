#pragma once
// The not-enough-coins popup "scene-menu-poor" (x, y): tells the player the coins fall short and
// offers free coins or the coin store. It opens nothing itself: it raises one of its events and the
// caller removes it and acts on `lastEvent`.
#include <memory>

#include "code/elements/scene.hpp"
#include "code/kinds/sprite.hpp"

namespace game {

class MenuPoorScene : public Scene {
 public:
  static constexpr int EVENT_DONE = 1;
  static constexpr int EVENT_FREE_COINS = 2;
  static constexpr int EVENT_BUY_COINS = 3;
  static constexpr const char* kTitle = "NOT ENOUGH COINS";

  std::shared_ptr<Sprite> freeCoins, buyCoins, close;
};

}  // namespace game
