#pragma once
// The game's context: the framework's one with what the start chain leaves for scenes and rigs
// beyond it, the developer switches and the game state. One per run, owned and installed by the
// game; tests install their own.
#include <memory>

#include "code/context.hpp"

namespace game {

struct DevSwitches;
struct MapRecord;
struct GameStateStore;
struct OnlineServices;
class Achievements;
class ShareTexts;

struct ShellContext : GameContext {
  std::shared_ptr<DevSwitches> config;
  // The game state (`gamestate`): none in the splash-only shell.
  GameStateStore* state = nullptr;
  // The online services, the achievements and the share texts, which the menus call.
  OnlineServices* online = nullptr;
  Achievements* achievements = nullptr;
  ShareTexts* shareTexts = nullptr;
  // The record of the level launched from the world map (its world, node, difficulty and the
  // node's win and secret callbacks with their world file's Lua state). It is the scene loop's, so
  // it outlives the map scene, which going to the level cleans up before the win runs the
  // callbacks. None when no level was launched from a map.
  const MapRecord* levelLaunch = nullptr;

  // The installed context when it is the whole game's; nullptr when none is installed or the
  // installed one is the framework's alone (as in the framework's own tests).
  static ShellContext* current();
};

}  // namespace game
