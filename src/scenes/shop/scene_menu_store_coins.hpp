#pragma once
// The coin store "scene-menu-store-coins" (uvX, uvY, onCoinsChanged): the shop screen titled
// "Coins" whose one row, "Free Coins!!!", opens the free-coins popup (none on Kindle). It neither
// saves nor sends analytics itself. onCoinsChanged is kept as the shop's callback.
#include "scenes/shop/list_shop.hpp"

namespace game {

class MenuStoreCoinsScene : public ListShopScene {
 public:
  static constexpr const char* kTitle = "Coins";

  // A row of the catalogue: its picture in the itemStore deck, its text and its product.
  struct Offer {
    unsigned picture;
    const char* text;
    const char* prodId;
  };
  static constexpr Offer kOffers[] = {{14, "Free Coins!!!", "tapjoy"}};
};

}  // namespace game
