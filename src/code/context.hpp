#pragma once
// The running game's shared values: what the start chain leaves for everything after it (the
// host flags, the screen, the viewports, the navigator and the engine's subsystems). One context
// per run, owned by the game (the shell's `ShellContext` extends this one with the game state and
// the services); tests make their own and install it.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "code/host/host_flags.hpp"
#include "code/host/letterbox.hpp"

namespace eng {
class ActionManager;
class Engine;
class Mixer;
class Renderer;
class TouchSensor;
class Viewport;
class Window;
struct Platform;
}  // namespace eng

namespace lua {
class Runtime;
}

namespace game {

class Layer;
class Navigator;

struct Screen {
  double width = 0, height = 0;                     // SCREEN_WIDTH, SCREEN_HEIGHT (pixels)
  std::optional<double> deviceWidth, deviceHeight;  // DEVICE_WIDTH, DEVICE_HEIGHT (device hosts)
  LogicalScreen logical;
  double xOffset = 0, yOffset = 0;  // SCREEN_X_OFFSET, SCREEN_Y_OFFSET
  bool horizontalLetterbox = false, verticalLetterbox = false;
};

struct GameContext {
  GameContext() = default;
  GameContext(const GameContext&) = delete;
  GameContext& operator=(const GameContext&) = delete;
  virtual ~GameContext() = default;

  // Engine subsystems (owned by the host that runs the game).
  eng::Engine* engine = nullptr;
  eng::ActionManager* actions = nullptr;
  eng::TouchSensor* touch = nullptr;
  eng::Mixer* mixer = nullptr;
  eng::Window* window = nullptr;
  eng::Renderer* renderer = nullptr;
  eng::Platform* platform = nullptr;
  lua::Runtime* lua = nullptr;

  HostKind host = HostKind::Linux;
  HostFlags flags;
  // ENABLE_SOUND of the configuration: with it off, sounds are silent records (set by the start
  // chain; off until then).
  bool soundOn = false;
  Screen screen;
  bool gameResumed = false;  // GAME_RESUMED
  // AD_COLONY_FREE_COINS_ZONE and AD_COLONY_RESUME_ZONE: the video-ad zones of the host, if any.
  std::optional<std::string> freeCoinsZone, resumeZone;
  // The game state's CAN_SHOW_PUSH (false until the game state exists and the title allows it).
  std::function<bool()> canShowPush = [] { return false; };

  std::shared_ptr<eng::Viewport> viewport;   // every factory-made layer uses it
  std::shared_ptr<eng::Viewport> viewportB;  // frameLayer's
  std::shared_ptr<Layer> frameLayer;
  std::shared_ptr<Navigator> nav;

  // State of this game that one module keeps to itself: one T per context, made on first use and
  // destroyed with the context, so a second game in the same process starts clean.
  template <class T>
  T& perGame() {
    return *perGameShared<T>();
  }
  template <class T>
  std::shared_ptr<T> perGameShared() {
    auto& slot = perGame_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();
    return std::static_pointer_cast<T>(slot);
  }

  // The running game's context (nullptr before start-up; tests install their own). Code that
  // may run without a game asks this; code that needs one calls ctx().
  static GameContext* current();
  static void setCurrent(GameContext* c);

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> perGame_;
};

// What ctx() writes to the error stream before ending the process when no context is installed.
inline constexpr std::string_view kNoGameContext =
    "fatal: no game context is installed (called before the game started, after it shut down, or in a test "
    "that installed none)";

[[noreturn]] void failNoGameContext();

// The running game's context; a fatal error that names it, not a null dereference, when none is
// installed.
inline GameContext& ctx() {
  auto* c = GameContext::current();
  if (!c) [[unlikely]]
    failNoGameContext();
  return *c;
}

}  // namespace game
