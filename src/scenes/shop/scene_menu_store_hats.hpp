#pragma once
// The wear shop "scene-menu-store-hats" (uvX, uvY, costumeCallback): the 24 wolf costumes for
// coins, and any costume owned put on with a tap. The callback gets the worn costume's id after
// every purchase and every put-on; the game is saved after each and at no other time.
#include <array>

#include "scenes/shop/list_shop.hpp"

namespace game {

class MenuStoreHatsScene : public ListShopScene {
 public:
  static constexpr const char* kTitle = "Wear";

  // A costume for sale, keyed by its row picture in the itemStore deck.
  struct Offer {
    unsigned picture;
    const char* text;
    double price;
    const char* costume;
  };
  static constexpr std::array<Offer, 24> kOffers{{
      {34, "Au Naturel", 1000, "normal"},
      {35, "Cateye Glasses", 50, "cateye"},
      {36, "Granny", 100, "granny"},
      {37, "Poppy Tallsocks", 200, "ginger"},
      {38, "Red Riding Hood", 400, "redHood"},
      {39, "Bo Peep Hat", 400, "bopeep"},
      {40, "Bunny Ears", 500, "bunny"},
      {41, "Baseball Cap", 500, "ballCap"},
      {42, "Football Helmet", 500, "football"},
      {43, "Hard Hat", 500, "hardHat"},
      {44, "Skull", 600, "skull"},
      {45, "Knight Helmet", 600, "knight"},
      {46, "Afro", 750, "afro"},
      {47, "Snorkel", 750, "snorkel"},
      {48, "Chronosaur", 1000, "chronosaur"},
      {58, "Fruit Hat", 1000, "fruithat"},
      {59, "Space Helmet", 1250, "space"},
      {60, "Pirate Hat", 2500, "pirate"},
      {61, "Shutter Shades", 2500, "shades"},
      {62, "Unicorn", 5000, "unicorn"},
      {63, "Brun Hilda", 7000, "brunhilda"},
      {64, "Powdered Wig", 10000, "wig"},
      {65, "Princess", 15000, "princess"},
      {66, "Top Hat", 20000, "topHat"},
  }};
};

}  // namespace game
