#pragma once
// The in-game coin store "menu-store-oval" (layer, watermark, basePriority): a coin store panel
// that slides down over the screen, with a dimming backdrop behind it, a back button and a
// free-coins button that opens the offer network's offer wall. It can ask first ("Get more coins
// from the coin store?", `prompt`) or open at once (`toggleShow`). Nothing opens it until an
// operation is called; it is built hidden.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "code/elements/layer_element.hpp"
#include "code/kinds/gfx_kinds.hpp"
#include "code/kinds/group.hpp"
#include "code/kinds/sound.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/state_machine.hpp"
#include "code/kinds/textbox.hpp"
#include "code/kinds/touch_field.hpp"
#include "lua/value.hpp"

namespace game {

class Environment;
class Scene;

struct MenuStoreOvalDef {
  std::shared_ptr<Layer> layer;
  bool watermark = true;  // whether an opening shows the backdrop
  int basePriority = 0;   // every priority of the rig is relative to it
  // The scene whose main-menu event the Android back key raises once the panel has closed (the
  // world map's EVENT_MAIN_MENU); the key only clicks while there is none.
  std::weak_ptr<Scene> mainMenuScene;
  int mainMenuEvent = 4;
};

class StoreOval : public std::enable_shared_from_this<StoreOval> {
 public:
  static constexpr const char* kPromptText = "Get more coins from the coin store?";
  // The panel's place when closed (above the screen) and open.
  static constexpr double kClosedY = 900, kOpenY = 20, kSlideSeconds = 0.25;

  // Opens the panel when it is hidden, closes it otherwise, sending "openCoinStore" or
  // "closeCoinStore" with openedFrom ("unknown" when not given). The rig's own back button and back
  // key call it through this member, so an owner that stores a wrapper here (one that ends by
  // calling `toggle`) runs for them too.
  std::function<void(const std::optional<std::string>& openedFrom)> toggleShow;
  // The rig's own operation, which `toggleShow` holds until an owner replaces it.
  void toggle(const std::optional<std::string>& openedFrom = std::nullopt);
  // Shows the question; OK opens the panel (without an analytics event), No leaves it closed.
  void prompt();
  bool isHidden() const { return hidden; }
  bool isAnimating() const { return animating; }
  // From `prompt` until the player answers No or the panel has closed again.
  bool isActive() const { return active; }
  // Whether the next opening shows the backdrop.
  void setWatermark(bool on) { watermark = on; }

  bool hidden = true, animating = false, active = false, watermark = true;
  std::shared_ptr<Group> group, panel, promptBox;
  std::shared_ptr<Sprite> backdrop, back, background, freeCoins, hoop, squareBack, lights;
  std::shared_ptr<Sprite> promptDialog, ok, no;
  std::shared_ptr<Textbox> promptText;
  std::shared_ptr<TouchField> backField, freeCoinsField;
  std::shared_ptr<GfxQuad> backdropQuad;
  // Whether the drifting pattern follows the backdrop (only while the panel is open).
  bool driftAttached = false;

 private:
  friend std::shared_ptr<StoreOval> loadMenuStoreOval(Environment&, const MenuStoreOvalDef&);
  static eng::Task<> prompting(std::weak_ptr<StoreOval> weak);
  static eng::Task<> opening(std::weak_ptr<StoreOval> weak);
  static eng::Task<> idle(std::weak_ptr<StoreOval> weak);
  static eng::Task<> closing(std::weak_ptr<StoreOval> weak);
  static eng::Task<> drift(std::weak_ptr<StoreOval> weak);
  void setDrift(double v);
  MenuStoreOvalDef def_;
  std::shared_ptr<Sound> click_;
  std::shared_ptr<StateMachine> machine_;
  std::shared_ptr<State> prompting_, opening_, idle_, closing_;
};

std::shared_ptr<StoreOval> loadMenuStoreOval(Environment& env, const MenuStoreOvalDef& def);

// The rig's handle as content and the scenes hold it, and back.
lua::Value storeOvalHandle(const std::shared_ptr<StoreOval>& oval);
std::shared_ptr<StoreOval> storeOvalOf(const lua::Value& v);

}  // namespace game
