#pragma once
// What the start chain leaves for scenes and rigs beyond the framework's context: the developer
// switches and the game state. One per run, installed by the game; tests install their own.
#include <memory>

namespace game {

struct DevSwitches;
struct GameStateStore;

struct ShellContext {
  std::shared_ptr<DevSwitches> config;
  // The game state (`gamestate`): none in the splash-only shell.
  GameStateStore* state = nullptr;

  static ShellContext* current();
  static void setCurrent(ShellContext* c);
};

}  // namespace game
