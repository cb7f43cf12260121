#pragma once
// The main scene loop: which full-screen scene the player sees and in which order — splash (once),
// title screen, world select, loading screen, world map, loading screen, level, and back to the
// loading screen and the world map when the level ends. One coroutine for the whole run; each step
// loads a scene, waits for its events and picks the next scene from the event number.
//
// Also the test loops of the developer switches: the particle test, the level-list test, and the
// world-map test (a branch of the main loop).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/task.hpp"
#include "lua/value.hpp"

namespace game {

class Navigator;
class Scene;

// The world map's record of the level it sends the player to. It lives in the loop, so it stays
// readable after the map scene is cleaned up.
struct MapRecord {
  std::string worldName;
  struct Node {
    double id = 0;
    std::string name;
    // A function, or a table of functions by difficulty; nil when the node has none.
    lua::Value onSecret;
    lua::Value onWin;
  };
  std::optional<Node> node;
  lua::Value level;  // a level-definition path, or a table of paths by difficulty
  std::optional<std::string> difficulty;
};

// Event numbers of the scenes the loop visits that are still to be written; each moves to its
// scene's header (as the splash's and the level's have) when the scene lands.
namespace events {
inline constexpr int LOADED = 1;
inline constexpr int MENU_PLAY = 2;
inline constexpr int WORLD_PLAY = 2, WORLD_BACK = 3;
inline constexpr int MAP_GOTO_LEVEL = 2, MAP_CHANGE_WORLD = 3, MAP_MAIN_MENU = 4;
}  // namespace events

// What the loop calls outside the navigator; the game file wires them (unset ones do nothing).
struct MainLoopServices {
  std::function<void(std::optional<int>)> sendEvents;  // analytics: all queued, or up to n
  std::function<void()> reportAchievementStatus;
  std::function<void()> saveGame;
  std::function<std::string()> wolfWorldFile;
  std::function<double()> wolfWorldNodeId;
  // Runs a callback of a world node (onSecret) in its world's set-up.
  std::function<void(const lua::Value& fn)> runNodeCallback;
};

// The scene files the loop's screens are loaded from (tests give names of their own).
struct LoopScenes {
  std::string splash = "scene-menu-splash.lua";
  std::string main = "scene-menu-main.lua";
  std::string world = "scene-menu-world.lua";
  std::string loading = "scene-menu-loading.lua";
  std::string overworld = "scene-overworld.lua";
  std::string gameplay = "scene-gameplay.lua";
  std::string particleTest = "../util/particle-test/scene-test-particle.lua";
};

class MainLoop {
 public:
  MainLoop(Navigator& nav, MainLoopServices services) : nav_(&nav), services_(std::move(services)) {}

  // The scene loop (normal play, or the world-map test when overworldTest is on).
  eng::Task<> run(bool overworldTest = false);
  // The level-list test: cycles the levels of the list forever.
  eng::Task<> runGameplayTest(std::vector<lua::Value> levels);
  // The particle test: loads the particle test scene, waits for any event, again.
  eng::Task<> runParticleTest();

  // The scene globals (kept after their scenes are cleaned up).
  std::shared_ptr<Scene> menuSplash, menuMain, worldSelect, menuLoading, overworld, gameplay;
  // The world map's record for the level (the map scene fills it before EVENT_GOTO_LEVEL).
  MapRecord mapRecord;
  LoopScenes scenes;
  bool backFromWorld = false;
  bool toMainMenu = false;
  // The states the loop has entered, in order (for diagnostics and tests).
  std::vector<std::string> trail;

 private:
  enum class State { Splash, Menu, WorldSelect, Overworld, Gameplay, End };
  eng::Task<State> splash();
  eng::Task<State> menu();
  eng::Task<State> worldSelectStep();
  eng::Task<State> overworldStep(bool overworldTest);
  eng::Task<State> gameplayStep();
  eng::Task<> showLoading();
  std::vector<lua::Value> overworldArgs() const;
  std::vector<lua::Value> gameplayArgs() const;
  void send(std::optional<int> n) {
    if (services_.sendEvents) services_.sendEvents(n);
  }

  Navigator* nav_;
  MainLoopServices services_;
};

}  // namespace game
