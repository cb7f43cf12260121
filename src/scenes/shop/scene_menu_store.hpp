#pragma once
// The shop hub "scene-menu-store" (costumeCallback, trailCallback): the balance over the drifting
// pattern and the buttons of the item shop, the wear shop and the coin store. It hands each shop
// the pattern's offset at the tap and the callback that shop calls; it never saves.
#include <memory>

#include "code/elements/scene.hpp"
#include "code/kinds/sound.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/thread.hpp"
#include "lua/value.hpp"
#include "rigs/shop/shop_frame.hpp"

namespace game {

class MenuStoreScene : public Scene {
 public:
  static constexpr int EVENT_DONE = 1;
  static constexpr const char* kTitle = "Wolf Shop";
  static constexpr const char* kOnFocusLog = "store on focus";

  std::shared_ptr<Layer> layer;
  std::shared_ptr<shop::ShopFrame> frame;
  std::shared_ptr<Sprite> itemsButton, wearButton, coinsButton;
  std::shared_ptr<Sound> click;
  std::shared_ptr<Thread> input;
  lua::Value costumeCallback, trailCallback;  // nil when not given
};

}  // namespace game
