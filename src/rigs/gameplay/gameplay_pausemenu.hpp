#pragma once
// The pause menu (`gameplay-pausemenu`): the overlay the level's pause button opens, a slowly
// drifting pattern over the whole screen and a column of six buttons that slides up from below:
// resume, the shops, the tutorials, sound on or off, restart the level in place, and quit to the
// world map. Its own watch state acts on the releases; the buttons only give the pressed look.
// The menu pauses nothing: physics and play run on behind it.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "code/kinds/gfx_kinds.hpp"
#include "code/kinds/group.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/state_fwd.hpp"
#include "engine/task.hpp"
#include "lua/value.hpp"

namespace game {

class CoinCounter;
class Environment;
class Layer;
class Sound;
class StoreOval;
class Wolf;

struct PauseMenuDef {
  std::shared_ptr<Layer> layer;  // the scene's top layer, over the HUD
  std::shared_ptr<CoinCounter> coinCounter;
  // The power-up queue's switch: the menu turns the queue on again when it closes.
  std::function<void(bool disabled)> setQueueDisabled;
  // The in-game coin store: the menu wraps its toggle to know when it is open.
  std::shared_ptr<StoreOval> coinStore;
  std::shared_ptr<Wolf> wolf;
  std::shared_ptr<Sprite> pauseButton;
};

class PauseMenu : public Group {
 public:
  // The buttons, in the order of the column from the top.
  enum Button { Resume, CoinStore, Tutorials, Sound, Restart, Quit, kButtons };
  static constexpr double kClosedY = -900;
  static constexpr double kSlideSeconds = 0.1;

  // Opens the menu; returns when the buttons have arrived.
  eng::Task<> show();
  bool isActive() const { return active; }
  // Closes the menu at once (the close state).
  void forceClose();
  // The callback run at the end of every close.
  void setPauseDismissFunc(std::function<void()> f) { dismiss_ = std::move(f); }
  // Flips the sound setting, its picture, the master volume, and saves; the click sounds after
  // unmuting, so it is heard.
  void toggleSound();
  // The coin-store popup's open flag flipped by its wrapped toggle (touches are ignored while it is
  // open).
  void storeToggled() { storeOpen = !storeOpen; }

  bool active = false, muted = false, storeOpen = false;
  std::array<std::shared_ptr<Sprite>, kButtons> buttons;
  std::shared_ptr<Sprite> overlay;
  std::shared_ptr<GfxQuad> overlayQuad;
  // Whether the pattern drifts (only while the menu is open).
  bool drifting = false;
  // The overlay's texture coordinates at rest: one texel per logical unit.
  double uvAcross = 1, uvDown = 1;

 private:
  friend std::shared_ptr<PauseMenu> loadPauseMenu(Environment& env, const PauseMenuDef& def);
  static eng::Task<> watch(std::weak_ptr<PauseMenu> weak);
  static eng::Task<> close(std::weak_ptr<PauseMenu> weak);
  static eng::Task<> drift(std::weak_ptr<PauseMenu> weak);
  static eng::Task<> pushed(std::weak_ptr<PauseMenu> weak, std::string scene, std::vector<lua::Value> args);
  void setDrift(double v);
  void installBackHandler();
  void log(const std::string& event) const;

  PauseMenuDef def_;
  std::weak_ptr<Environment> env_;
  std::shared_ptr<game::Sound> click_;
  std::shared_ptr<StateMachine> machine_;
  std::shared_ptr<State> watch_, close_;
  std::function<void()> dismiss_;
};

std::shared_ptr<PauseMenu> loadPauseMenu(Environment& env, const PauseMenuDef& def);

lua::Value pauseMenuHandle(const std::shared_ptr<PauseMenu>& menu);
std::shared_ptr<PauseMenu> pauseMenuOf(const lua::Value& v);

}  // namespace game
