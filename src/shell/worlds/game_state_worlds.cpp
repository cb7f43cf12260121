/*
 * Connects the world file reader to the game state. A world file is read in full, reduced to the
 * fields the save needs and handed over, and a failed read becomes a log line and an empty result.
 * In the other direction, node changes and the saved current world are checked against the state
 * before use.
 */
#include "shell/worlds/game_state_worlds.hpp"

#include <utility>

#include "engine/log.hpp"

namespace game::worlds {

game::WorldDefinition gameStateWorld(const WorldDefinition& w) {
  game::WorldDefinition out;
  out.name = w.name;
  for (const WorldNode& n : w.nodes) {
    WorldNodeDefinition d;
    d.type = n.type;
    d.defaultState = n.defaultState;
    if (n.level) {
      if (const auto* path = std::get_if<std::string>(&*n.level))
        d.level = *path;
      else {
        const auto& set = std::get<LevelSet>(*n.level);
        d.level = LevelPaths{set.easy, set.medium, set.hard};
      }
    }
    if (n.price) d.price = *n.price;
    out.nodes.push_back(std::move(d));
  }
  return out;
}

WorldDefinitionSource worldFileSource(lua::Runtime& rt, WorldBindings bindings, WorldReadOptions options) {
  // The runtime is held by reference and must outlive the returned function; the bindings and
  // options are kept inside it.
  return [&rt, bindings = std::move(bindings),
          options = std::move(options)](const std::string& file) -> std::optional<game::WorldDefinition> {
    try {
      return gameStateWorld(readWorldDefinition(rt, file, bindings, options));
    } catch (const WorldFileError& e) {
      eng::logLine(std::string("error: ") + e.what());
      return std::nullopt;
    }
  };
}

std::function<void(const std::string&, int, int, bool)> nodeStateSetter(GameStateStore& store) {
  // The state is looked up at each call, so the hook can be made before a game state exists.
  return [&store](const std::string& world, int node, int state, bool destroy) {
    if (store.gamestate) setAnyNodeGameState(*store.gamestate, world, node, state, destroy);
  };
}

bool isSavedWorldFile(const GameState& s, const std::string& file) {
  if (!isGameWorldFile(file)) return false;
  for (const auto& [name, w] : s.worlds)
    if (w.file == file) return true;
  return false;
}

WolfWorld wolfWorldToShow(const GameState& s) {
  if (isSavedWorldFile(s, s.wolfWorldFile)) return {s.wolfWorldFile, s.wolfWorldNodeId, false};
  auto forest = s.worlds.find("forest");
  if (forest == s.worlds.end()) return {kForestWorldFile, 1, true};
  // A forest without a saved start node opens at node 1.
  return {kForestWorldFile, forest->second.startNodeId.value_or(1), true};
}

}  // namespace game::worlds
