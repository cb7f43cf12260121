#pragma once
// The item shop "scene-menu-store-items" (uvX, uvY, trailCallback): the experience boost, the
// cheat-wheel spins and the eleven wolf trails for coins, and a switch between the trails owned.
// The callback gets the trail in use after every trail purchase and every switch.
#include <array>

#include "scenes/shop/list_shop.hpp"

namespace game {

class MenuStoreItemsScene : public ListShopScene {
 public:
  static constexpr const char* kTitle = "Items";

  enum class Kind { Equip, Consume };
  struct Offer {
    const char* text;
    double price;
    const char* prodId;
    Kind kind;
    const char* countName;  // consumables: the plural and the singular of the inventory line
    const char* altCount;
    unsigned index;  // the row picture in the itemStore deck
  };
  static constexpr const char* kXPBoost = "XPBoost";
  static constexpr std::array<Offer, 14> kOffers{{
      {"XP Boost", 500, "XPBoost", Kind::Equip, nullptr, nullptr, 4},
      {"Wheel Spin (1)", 100, "wheelSpin", Kind::Consume, "spins", "spin", 5},
      {"Wheel Spin (5)", 400, "fiveWheelSpins", Kind::Consume, "spins", "spin", 6},
      {"Dot Trail", 1000, "dots", Kind::Equip, nullptr, nullptr, 23},
      {"Bubbles", 100, "bubbleTrail", Kind::Equip, nullptr, nullptr, 29},
      {"Flower Trail", 200, "flowerTrail", Kind::Equip, nullptr, nullptr, 30},
      {"Feel'n Lucky", 350, "luckyTrail", Kind::Equip, nullptr, nullptr, 31},
      {"Rainbow Trail", 750, "rainbowTrail", Kind::Equip, nullptr, nullptr, 25},
      {"Heart Trail", 1000, "heartTrail", Kind::Equip, nullptr, nullptr, 24},
      {"Sparkle Trail", 1000, "sparkleTrail", Kind::Equip, nullptr, nullptr, 27},
      {"Double Rainbow", 1500, "dblRainbowTrail", Kind::Equip, nullptr, nullptr, 26},
      {"The Stinker", 2000, "stinker", Kind::Equip, nullptr, nullptr, 28},
      {"Jazz it up", 2500, "musicTrail", Kind::Equip, nullptr, nullptr, 32},
      {"Money Bags", 20000, "moneyTrail", Kind::Equip, nullptr, nullptr, 33},
  }};

  // The offer of row i (rows follow the offers one to one).
  static const Offer& offerOf(std::size_t i) { return kOffers[i]; }
  // The inventory line of a spin row: "6 spins in inventory.", "1 spin in inventory.".
  static std::string inventoryLine(double count, const Offer& offer);
};

}  // namespace game
