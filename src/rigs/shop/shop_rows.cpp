#include "rigs/shop/shop_rows.hpp"

#include "engine/number_text.hpp"
#include "rigs/menu/menu_kit.hpp"

namespace game::shop {
namespace {

// Where a row's parts stand, in design units from the row's place (0, y): the picture at the
// left, the name right of it, the price at the right end, the badges on the picture's lower
// corners. What a row draws keeps within 36 units of its place (the row pictures are drawn to
// that height), so the list's window shows three whole rows when it opens and again at the end
// of its scroll.
constexpr double kIconX = -300;
constexpr double kNameX = 0, kNameWidth = 440, kNameHeight = 48;
constexpr double kPriceX = 320, kPriceWidth = 160;
constexpr double kBadgeOneX = kIconX + 50, kBadgeTwoX = kIconX - 50, kBadgeY = -12;
constexpr double kNameRaise = 15, kSecondLineY = -22, kSecondLineHeight = 28;
// Text sizes in pixels of the fonts' own: the name and the second line share a row's height.
constexpr double kNameSize = 38, kSecondLineSize = 23, kPriceSize = 40;
constexpr int kRowPriority = 3;

// A one-line text centred in its box at the size given.
std::shared_ptr<Textbox> rowText(Environment& env, const ShopRowDef& d, const char* font, double size, double width,
                                 double height, double x, double y, eng::HAlign align) {
  auto t = menu::text(env, d.layer, menu::textSpec(font, width, height, x, y, kRowPriority, align), d.list);
  t->setTextSize(size);
  t->setAlignment(align, eng::VAlign::Center);
  t->decorateAsUIObject();
  return t;
}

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
  r.textbox = rowText(env, d, "happyday22", kNameSize, kNameWidth, kNameHeight, kNameX, d.y, eng::HAlign::Left);
  r.textbox->setText(d.text);
  r.statusText = rowText(env, d, "screebie22", kPriceSize, kPriceWidth, kNameHeight, kPriceX, d.y, eng::HAlign::Right);
  r.statusText->setText(eng::numberText(d.price));
  r.statusIconOne =
      ui(menu::picture(env, L, "itemStore", kBadgeForSale, kBadgeOneX, d.y + kBadgeY, kRowPriority + 1, d.list));
  r.statusIconTwo =
      ui(menu::picture(env, L, "itemStore", kBadgeForSale, kBadgeTwoX, d.y + kBadgeY, kRowPriority + 1, d.list));
  r.statusIconTwo->setVisible(false);
  if (d.plain) {
    r.statusText->setVisible(false);
    r.statusIconOne->setVisible(false);
  }
  if (d.secondLine) {
    r.subText = rowText(env, d, "happyday12", kSecondLineSize, kNameWidth, kSecondLineHeight, kNameX,
                        d.y + kSecondLineY, eng::HAlign::Left);
    r.subText->setVisible(false);
  }
  return r;
}

}  // namespace game::shop
