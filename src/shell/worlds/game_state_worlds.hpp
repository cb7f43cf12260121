#pragma once
// The world files as the game state uses them: the summary InitGamestate and UpdateGamestate copy
// into the save, the node-state hook the files' unlock callbacks reach, and the check of a saved
// current world.
#include <functional>
#include <string>

#include "shell/game_state.hpp"
#include "shell/game_state_store.hpp"
#include "shell/world_definitions.hpp"
#include "shell/worlds/world_definition.hpp"

namespace game::worlds {

// The game state's summary of a read world: its name and, per node in order, the type, the
// default state, the level path or paths and the price (absent: 0).
game::WorldDefinition gameStateWorld(const WorldDefinition& w);

// What InitGamestate and UpdateGamestate read the worlds through (GameStateServices::
// worldDefinitions): runs the world file with the reader and gives its summary, so the node count
// of each world and each node's state and fields come from the file itself. A file that cannot be
// read logs "error: " and the reader's message and gives nullopt (the game state then goes on
// without that world, as it does for any unreadable definition).
WorldDefinitionSource worldFileSource(lua::Runtime& rt, WorldBindings bindings = {}, WorldReadOptions options = {});

// The setAnyNodeGameState hook for WorldBindings: the game state's node rule on the store's
// current state (nothing when there is none).
std::function<void(const std::string&, int, int, bool)> nodeStateSetter(GameStateStore& store);

// A saved current world is accepted only when it is one of the game's own world files
// (isGameWorldFile) and the `file` of one of the saved worlds.
bool isSavedWorldFile(const GameState& s, const std::string& file);

// The world file and node the world map opens: the saved ones when the saved file is one of the
// saved worlds; otherwise the forest ("game-worlds/forest.lua") at its saved start node, with
// fellBack set.
struct WolfWorld {
  std::string file;
  int nodeId = 1;
  bool fellBack = false;
};
WolfWorld wolfWorldToShow(const GameState& s);

}  // namespace game::worlds
