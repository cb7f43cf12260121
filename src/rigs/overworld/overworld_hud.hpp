#pragma once
// The map HUD (`overworld-hud`): the screen-fixed controls over the world map — the coin counter
// with its glinting coin, the get-coins button, the menu button that opens and closes the
// world-map tray, the store sign that opens the shop hub — and the map's questions about them
// (is a store open, is the tray closed, was a tap on a HUD control). Its high-score plate is never
// shown.
#include <functional>
#include <memory>
#include <string>

#include "code/kinds/anim.hpp"
#include "code/kinds/camera.hpp"
#include "code/kinds/group.hpp"
#include "code/kinds/sound.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/textbox.hpp"
#include "code/kinds/touch_field.hpp"
#include "rigs/menu/menu_overworld_tray.hpp"
#include "rigs/menu/menu_ticker.hpp"

namespace game {

class Environment;
class Iris;
class Layer;
class Scene;

struct MapHudDef {
  std::shared_ptr<Layer> layer;  // the map's UI layer
  std::shared_ptr<Iris> transition;
  std::function<void()> changeCostume;  // handed on to the shop hub
  std::weak_ptr<Scene> scene;           // compared with the navigator's current scene
  std::shared_ptr<MenuTicker> ticker;
};

class MapHud : public Group {
 public:
  void updateCoins(double n);
  void updateScore(double n);
  void disableMenus(bool on);
  bool menuInside(double x, double y) const;
  bool storeButtonInside(double x, double y) const;
  bool getCoinsButtonInside(double x, double y) const;
  bool triggerBoards() const;
  void resetBoardTrigger();
  bool isGCActive() const;
  bool isMenuHidden() const;
  bool isStoreOpen() const { return storeOpen; }
  void setHighScoreVisible(bool) {}
  bool getCoinsHidden() const { return true; }
  void forceGetCoins() {}
  bool shopButtonInside(double, double) const { return false; }

  bool disabled = false;
  bool storeOpen = false;
  bool signDone = false;  // the store sign's done mark

  std::shared_ptr<OverworldTray> tray;
  std::shared_ptr<MenuTicker> ticker;
  std::shared_ptr<Sprite> menuButton, getCoinsButton, coin, coinPlate, storeSign, scorePlate;
  std::shared_ptr<Textbox> coinCount, scoreText;
  std::shared_ptr<Sound> click;
  std::shared_ptr<Layer> layer;
  std::weak_ptr<Scene> scene;
  std::function<void()> changeCostume;
};

std::shared_ptr<MapHud> loadMapHud(Environment& env, const MapHudDef& def);

// "%04d" and "%05d" of a coin count and a score.
std::string coinText(double n);
std::string scoreText(double n);

}  // namespace game
