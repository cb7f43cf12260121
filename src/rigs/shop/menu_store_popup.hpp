#pragma once
// The coin offer panel "menu-store-popup" (layer, count, offerWall): "Get more coins!" over a row
// of one to six icons, each calling a callback of its owner when pressed, and, unless switched off,
// a line "Get coins by completing offers!" that opens the web offer wall. It is visible from the
// moment it is built and answers presses (not releases) whichever scene is current.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "code/elements/layer_element.hpp"
#include "code/kinds/group.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/state_machine.hpp"
#include "code/kinds/textbox.hpp"
#include "code/kinds/touch_field.hpp"
#include "engine/gfx/deck.hpp"

namespace game {

class Environment;
class Tapjoy;

struct MenuStorePopupDef {
  std::shared_ptr<Layer> layer;
  int count = 3;          // icons, 1 to 6 (others are refused)
  bool offerWall = true;  // the offer-wall line
  // The web offer-network client (started with its init); without one the line only logs.
  Tapjoy* tapjoy = nullptr;
  // The level the offer-wall event names, when the panel stands in a level.
  std::optional<std::string> levelName, difficulty;
};

class StorePopup {
 public:
  static constexpr const char* kTitle = "Get more coins!";
  static constexpr const char* kOfferLine = "Get coins by completing offers!";
  static constexpr const char* kDefaultCallbackLog = "default store callback";
  static constexpr const char* kOfferWallEvent = "goOfferWall";

  struct Icon {
    std::shared_ptr<Sprite> sprite;
    std::shared_ptr<TouchField> field;
    std::function<void()> callback;
  };

  // Icon i (from 1): its deck and/or picture, each only when given.
  void setIcon(int i, std::shared_ptr<eng::Deck> deck, std::optional<unsigned> index = std::nullopt);
  // Icon i's callback, when one is given.
  void setIconCallback(int i, std::function<void()> callback);
  // The panel is always shown: both do nothing.
  void show() {}
  void hide() {}

  std::shared_ptr<Group> group;
  std::shared_ptr<Textbox> title, offerText;
  std::vector<Icon> icons;
  std::shared_ptr<Sprite> offerButton;
  std::shared_ptr<TouchField> offerField;

 private:
  friend std::shared_ptr<StorePopup> loadMenuStorePopup(Environment&, const MenuStorePopupDef&);
  static eng::Task<> watch(std::weak_ptr<StorePopup> weak);
  Icon* icon(int i);
  MenuStorePopupDef def_;
  std::shared_ptr<StateMachine> machine_;
};

// The places of the icons for a count of 1 to 6, in icon order.
std::vector<std::pair<double, double>> storePopupPlaces(int count);

// Throws when the count is outside 1 to 6.
std::shared_ptr<StorePopup> loadMenuStorePopup(Environment& env, const MenuStorePopupDef& def);

}  // namespace game
