#pragma once
// World select "scene-menu-world": a carousel of four panels (forest, cave, city, coming soon).
// The player slides between them, buys a locked world with coins and launches an open one: the
// cannon fires the wolf into the panel, the world becomes current and EVENT_PLAY follows.
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "code/elements/scene.hpp"
#include "code/kinds/state_fwd.hpp"
#include "rigs/shop/menu_store_oval.hpp"

namespace game {

class Group;
class Layer;
class Sound;
class Sprite;
class Textbox;
class TouchField;
class GfxQuad;
class ParticleEffect;

class MenuWorldScene : public Scene {
 public:
  static constexpr int EVENT_LOADED = 1, EVENT_PLAY = 2, EVENT_BACK = 3;
  static constexpr double kPanelStep = 600, kSwipePixels = 30, kPrice = 1000;

  struct Panel {
    std::optional<std::string> world;  // none: coming soon
    double price = 0;
    std::string achievement;
    std::shared_ptr<Sprite> frame, picture, title;
    int completion = 0;  // percent, rounded up
  };
  std::array<Panel, 4> panels;
  int current = 1;  // 1 to 4

  std::shared_ptr<Layer> layer;
  std::shared_ptr<Group> strip, cannon, dialog, priceLabel, completionLabel, coins;
  std::shared_ptr<Sprite> back, barrel, pantingWolf, flyingWolf, dialogBox, ok, no, priceCoin;
  std::array<std::shared_ptr<Sprite>, 3> medals, medalShadows;
  std::shared_ptr<Textbox> balance, balanceShadow, price, priceShadow, percent, percentShadow, dialogText;
  std::shared_ptr<TouchField> nextZone, previousZone;
  std::shared_ptr<GfxQuad> overlay;
  // The in-game coin store, built hidden; nothing on this screen opens it.
  std::shared_ptr<StoreOval> coinStore;
  std::shared_ptr<Sound> music, cannonSound, crash, clickSound, poof, hop;
  std::shared_ptr<StateMachine> select, cannonMachine;
  std::shared_ptr<State> idle, next, previous, notEnough, cannonReady, cannonFire;
  std::shared_ptr<StateOf<std::string>> confirm;  // the world to unlock
  std::shared_ptr<ParticleEffect> smoke;          // the smoke puff of its own
  bool launching = false;
};

namespace menu::texts {
inline constexpr const char* kNotEnoughKindle = "Not enough coins, get more?";
}

}  // namespace game
