#pragma once
// The Game Center popup "menu-gamecenter": a small panel with two buttons that hand the player to
// Game Center's leaderboard or achievements screen. The social tray builds it and asks isActive
// before it acts on a touch; any release closes the open panel.
#include <memory>

#include "code/elements/layer_element.hpp"
#include "code/kinds/group.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/state_machine.hpp"

namespace game {

class Environment;

struct MenuGameCenterDef {
  std::shared_ptr<Layer> layer;
  double x = 0, y = 0;
  int basePriority = 0;
};

class GameCenterPopup {
 public:
  void show();
  bool isActive() const { return active; }

  bool active = false;
  std::shared_ptr<Group> group;
  std::shared_ptr<Sprite> panel, leaderboards, achievements;

 private:
  friend std::shared_ptr<GameCenterPopup> loadMenuGameCenter(Environment&, const MenuGameCenterDef&);
  static eng::Task<> open(std::weak_ptr<GameCenterPopup> weak);
  std::shared_ptr<Layer> layer_;
  std::shared_ptr<StateMachine> machine_;
  std::shared_ptr<State> open_, closed_;
};

std::shared_ptr<GameCenterPopup> loadMenuGameCenter(Environment& env, const MenuGameCenterDef& def);

}  // namespace game
