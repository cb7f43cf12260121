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
#include "shell/scene_events.hpp"

namespace game {

class Navigator;
class Scene;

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
  // The memory test: the list's first level loaded `rounds` times, each until the player quits
  // it, with a report of the live elements by kind after each round and at the end.
  eng::Task<> runMemoryTest(std::vector<lua::Value> levels, int rounds = 30);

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
