/*
 * Declares the settings tray, its load parameters and its warning text. The title screen calls the
 * public methods, while the private coroutines and states are reached by the loader and the shared
 * tray templates through friend access. The tray and the rest of the title meet in TitleShared,
 * which carries the dialog flag and the last release point.
 */
#pragma once
// The settings tray "menu-tray-settings" of the title screen: a column of three icons that grows
// out of the settings button: reset the saved game (coins and everything bought stay), sound on
// and off, and the credits roll.
#include <functional>
#include <memory>

#include "code/elements/layer_element.hpp"
#include "code/kinds/group.hpp"
#include "code/kinds/sound.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/state_machine.hpp"
#include "rigs/menu/title_shared.hpp"
#include "rigs/menu/tray_motion.hpp"

namespace game {

class CreditsRoll;
class Environment;
class Scene;
class SocialTray;

// Both the social tray and the shared record may be left null. Without a social tray the boards
// count as closed; without a record the loader makes a private one, and dialogOn then reaches no
// other part of the title.
struct MenuTraySettingsDef {
  std::shared_ptr<Layer> layer;
  double x = 0, y = 0;
  std::shared_ptr<SocialTray> socialTray;
  std::shared_ptr<TitleShared> shared;
};

class SettingsTray {
 public:
  void toggleShow();
  void forceClose();
  // The flag belongs to the shared record, so with a common TitleShared it is also true while the
  // social tray's nickname prompt is up.
  bool dialogActive() const { return shared->dialogOn; }
  bool creditsActive() const;
  bool isHidden() const { return hidden; }
  // The function is kept and passed to the credits roll at the tap, so it has to be set before the
  // player can reach the credits icon.
  void toggleMainMenuInput(std::function<void(bool)> fn) { inputSwitch_ = std::move(fn); }

  bool hidden = true, animating = false, muted = false;
  std::shared_ptr<TitleShared> shared;
  std::shared_ptr<Group> group, dialog;
  std::shared_ptr<Sprite> background, reset, sound, credits, dialogBox, ok, no;
  std::shared_ptr<CreditsRoll> roll;

 private:
  friend std::shared_ptr<SettingsTray> loadMenuTraySettings(Environment&, const MenuTraySettingsDef&);
  template <class Tray>
  friend eng::Task<> menu::trayOpening(std::weak_ptr<Tray>);
  template <class Tray>
  friend eng::Task<> menu::trayClosing(std::weak_ptr<Tray>);
  template <class Tray>
  friend void menu::wireTrayStates(Environment&, const std::shared_ptr<Tray>&);
  static eng::Task<> input(std::weak_ptr<SettingsTray> weak);
  static eng::Task<> resetDialog(std::weak_ptr<SettingsTray> weak);
  void iconsVisible(bool v);
  bool boardsActive() const;
  MenuTraySettingsDef def_;
  // Weak, so the tray does not keep its scene alive; it is locked at each use.
  std::weak_ptr<Scene> scene_;
  std::function<void(bool)> inputSwitch_;
  std::shared_ptr<Sound> glass_;
  std::shared_ptr<StateMachine> machine_;
  std::shared_ptr<State> open_, close_, input_;
};

std::shared_ptr<SettingsTray> loadMenuTraySettings(Environment& env, const MenuTraySettingsDef& def);

namespace menu::texts {
inline constexpr const char* kResetWarning =
    "<c:A00>Warning!! This will delete your\nsaved game. (Coins will be retained.)\n Proceed?<c>";
}

}  // namespace game
