#pragma once
// A row of the wear and item shops: the row picture (also its tap target), the name, two badges
// over the picture, the price to the right of the name and, in the item shop, a second line under
// the name. What a row shows follows its status.
#include <memory>
#include <string>

#include "code/kinds/group.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/textbox.hpp"

namespace game {
class Environment;
class Layer;
}  // namespace game

namespace game::shop {

enum class RowStatus { ForSale = 1, Owned = 2, Worn = 3 };

// Badges of the itemStore deck: for sale, owned, worn (over the owned one).
constexpr unsigned kBadgeForSale = 55, kBadgeOwned = 52, kBadgeWorn = 53;

struct ShopRowDef {
  std::shared_ptr<Layer> layer;
  std::shared_ptr<Group> list;  // the list group the row joins
  unsigned picture = 0;         // in the itemStore deck
  std::string text;
  double price = 0;
  std::string id;           // the costume or the product
  double y = 0;             // design units
  bool secondLine = false;  // the item shop's line under the name
  bool plain = false;       // no badges and no price (the coin store's rows)
};

struct ShopRow {
  std::shared_ptr<Sprite> icon, statusIconOne, statusIconTwo;
  std::shared_ptr<Textbox> textbox, statusText, subText;  // subText: only with a second line
  RowStatus status = RowStatus::ForSale;
  std::string text, id;
  double price = 0;
  double y = 0;  // the row's place in the list, design units

  // Shows the badges and the price for the status, and records it.
  void updateItem(RowStatus s);
  // Moves the name up to make room for the second line, which shows the text.
  void showSecondLine(const std::string& line);
};

ShopRow makeShopRow(Environment& env, const ShopRowDef& def);

}  // namespace game::shop
