#include "rigs/shop/shop_rows.hpp"

#include "engine/number_text.hpp"
#include "rigs/menu/menu_kit.hpp"

namespace game::shop {
namespace {

// Where a row's parts stand, in design units from the row's place (0, y): the picture at the
// left, the name right of it, the price at the right end, the badges on the picture's corners.
constexpr double kIconX = -300;
constexpr double kNameX = -10, kNameWidth = 440, kNameHeight = 60;
constexpr double kPriceX = 320, kPriceWidth = 160;
constexpr double kBadgeOneX = kIconX + 34, kBadgeTwoX = kIconX - 34, kBadgeY = -30;
constexpr double kNameRaise = 15, kSecondLineY = -40;
constexpr int kRowPriority = 3;

}  // namespace

void ShopRow::updateItem(RowStatus s) {
  status = s;
  statusIconOne->setIndex(s == RowStatus::ForSale ? kBadgeForSale : kBadgeOwned);
  statusIconTwo->setIndex(kBadgeWorn);
  statusIconTwo->setVisible(s == RowStatus::Worn);
  statusText->setVisible(s == RowStatus::ForSale);
}

void ShopRow::showSecondLine(const std::string& line) {
  if (!subText) return;
  textbox->setLoc(kNameX, y + kNameRaise);
  subText->setText(line);
  subText->setVisible(true);
}

ShopRow makeShopRow(Environment& env, const ShopRowDef& d) {
  ShopRow r;
  r.text = d.text;
  r.price = d.price;
  r.id = d.id;
  r.y = d.y;
  const auto& L = d.layer;
  auto ui = [](auto e) {
    e->decorateAsUIObject();
    return e;
  };
  r.icon = ui(menu::picture(env, L, "itemStore", d.picture, kIconX, d.y, kRowPriority, d.list));
  r.textbox = ui(menu::text(env, L, menu::textSpec("happyday22", kNameWidth, kNameHeight, kNameX, d.y, kRowPriority),
                            d.list));
  r.textbox->setText(d.text);
  r.statusText = ui(menu::text(env, L, menu::textSpec("screebie22", kPriceWidth, kNameHeight, kPriceX, d.y,
                                                      kRowPriority, eng::HAlign::Right),
                               d.list));
  r.statusText->setText(eng::numberText(d.price));
  r.statusIconOne = ui(menu::picture(env, L, "itemStore", kBadgeForSale, kBadgeOneX, d.y + kBadgeY, kRowPriority + 1, d.list));
  r.statusIconTwo = ui(menu::picture(env, L, "itemStore", kBadgeForSale, kBadgeTwoX, d.y + kBadgeY, kRowPriority + 1, d.list));
  r.statusIconTwo->setVisible(false);
  if (d.plain) {
    r.statusText->setVisible(false);
    r.statusIconOne->setVisible(false);
  }
  if (d.secondLine) {
    r.subText = ui(menu::text(env, L, menu::textSpec("happyday12", kNameWidth, kNameHeight, kNameX, d.y + kSecondLineY,
                                                     kRowPriority),
                              d.list));
    r.subText->setVisible(false);
  }
  return r;
}

}  // namespace game::shop
