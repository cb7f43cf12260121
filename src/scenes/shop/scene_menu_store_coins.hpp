#pragma once
// The coin store "scene-menu-store-coins" (uvX, uvY, onCoinsChanged): the shop screen titled
// "Coins" whose one row, "Free Coins!!!", opens the free-coins popup (none on Kindle). It neither
// saves nor sends analytics itself.
#include <memory>
#include <string>
#include <vector>

#include "code/elements/scene.hpp"
#include "code/kinds/sound.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/thread.hpp"
#include "lua/value.hpp"
#include "rigs/shop/shop_frame.hpp"
#include "rigs/shop/shop_list.hpp"

namespace game {

class MenuStoreCoinsScene : public Scene {
 public:
  static constexpr int EVENT_DONE = 1;
  static constexpr const char* kTitle = "Coins";

  // A row of the catalogue: its picture in the itemStore deck, its text and its product.
  struct Offer {
    unsigned picture;
    const char* text;
    const char* prodId;
  };
  static constexpr Offer kOffers[] = {{14, "Free Coins!!!", "tapjoy"}};

  struct Row {
    std::shared_ptr<Sprite> icon;  // also the row's tap target
    std::string prodId;
  };

  std::shared_ptr<Layer> layer;
  std::shared_ptr<shop::ShopFrame> frame;
  std::shared_ptr<shop::ShopList> list;
  std::vector<Row> rows;
  std::shared_ptr<Sound> click;
  std::shared_ptr<Thread> input;
  lua::Value onCoinsChanged;  // nil when not given
};

}  // namespace game
