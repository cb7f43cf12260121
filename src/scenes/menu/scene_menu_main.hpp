#pragma once
// The title screen "scene-menu-main": the title art with idling pigs and a panting wolf, the news
// ticker once the player's coin-service account is registered (a registration banner until then),
// the Play button and the settings and social trays. Play ends it with EVENT_PLAY.
#include <memory>

#include "code/elements/scene.hpp"
#include "code/kinds/state_fwd.hpp"
#include "rigs/menu/title_shared.hpp"

namespace game {

class Group;
class Layer;
class MenuTicker;
class SettingsTray;
class SocialTray;
class Sprite;
class Sound;
class Thread;

class MenuMainScene : public Scene {
 public:
  static constexpr int EVENT_LOADED = 1;
  static constexpr int EVENT_PLAY = 2;
  static constexpr int EVENT_HISCORES = 3;  // reserved for the scene loop; never raised

  std::shared_ptr<TitleShared> shared = std::make_shared<TitleShared>();
  // locked: from build until the intro ends, and again from the leave; the buttons ignore presses.
  bool locked = true;
  bool boardsShown = false;  // the social tray's leaderboard panel is open
  bool tapsOff = false;      // the credits roll: ticker and banner ignore taps
  bool bannerClickable = true;

  std::shared_ptr<Layer> layer;
  std::shared_ptr<Group> titleGroup;
  std::shared_ptr<MenuTicker> ticker;
  std::shared_ptr<Sprite> banner, play, settings, social;
  std::shared_ptr<SocialTray> socialTray;
  std::shared_ptr<SettingsTray> settingsTray;
  std::shared_ptr<Sound> theme, landing, click;
  std::shared_ptr<Thread> loop;
  std::shared_ptr<StateMachine> machine;
  std::shared_ptr<State> intro, leave;
};

}  // namespace game
