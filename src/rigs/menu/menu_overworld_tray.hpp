#pragma once
// The world-map tray "menu-overworld-tray": the drop-down menu in the map's upper left corner with
// five buttons: home (the title screen), sound, leaderboards, tutorials and worlds (world select).
// The map HUD toggles it with its menu button and forces it closed; while it is open the ticker
// takes no taps. The leaderboards button only raises a request flag that the map polls. From the
// moment it opens until it has folded away it holds the map's input: nothing behind it takes a
// touch, and the HUD only closes it (holdsMapInput).
#include <array>
#include <functional>
#include <memory>

#include "code/elements/layer_element.hpp"
#include "code/kinds/group.hpp"
#include "code/kinds/sound.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/state_machine.hpp"

namespace game {

class Environment;
class MenuTicker;
class Scene;

struct MenuOverworldTrayDef {
  std::shared_ptr<Layer> layer;  // the map's UI layer
  double x = 0, y = 0;           // the anchor, design units (the HUD passes (-345, 280))
  // The map's iris transition fade; nothing when empty.
  std::function<void()> screenFade;
  // The scene the home and worlds buttons raise their events on; the loading scene when empty.
  std::weak_ptr<Scene> mapScene;
  // The map's EVENT_MAIN_MENU and EVENT_CHANGE_WORLD, which the home and worlds buttons raise.
  int mainMenuEvent = 4, changeWorldEvent = 3;
};

class OverworldTray : public std::enable_shared_from_this<OverworldTray> {
 public:
  void toggleShow(MenuTicker* ticker = nullptr);
  void forceClose(MenuTicker* ticker = nullptr);
  bool triggerBoards() const { return boardRequest; }
  void resetBoardTrigger() { boardRequest = false; }
  // There is no Game Center overlay on the map: never active.
  bool GCActive() const { return false; }
  bool isHidden() const { return hidden; }
  // Whether the point (layer coordinates) lies on the tray picture.
  bool inside(double x, double y) const;
  bool holdsMapInput() const { return hold_ != nullptr; }

  bool hidden = true, animating = false, muted = false, boardRequest = false;
  std::shared_ptr<Group> group;
  std::shared_ptr<Sprite> tray, home, sound, boards, tutorials, worlds;

 private:
  friend std::shared_ptr<OverworldTray> loadMenuOverworldTray(Environment&, const MenuOverworldTrayDef&);
  static eng::Task<> opening(std::weak_ptr<OverworldTray> weak);
  static eng::Task<> closing(std::weak_ptr<OverworldTray> weak);
  static eng::Task<> waiting(std::weak_ptr<OverworldTray> weak);
  std::array<std::shared_ptr<Sprite>, 5> buttons() const { return {home, sound, boards, tutorials, worlds}; }
  void tintSound();
  MenuOverworldTrayDef def_;
  std::shared_ptr<Sound> hop_, click_;
  std::shared_ptr<void> hold_;
  std::shared_ptr<StateMachine> machine_;
  std::shared_ptr<State> opening_, closing_, waiting_;
};

std::shared_ptr<OverworldTray> loadMenuOverworldTray(Environment& env, const MenuOverworldTrayDef& def);

}  // namespace game
