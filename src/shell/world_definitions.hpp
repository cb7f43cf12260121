#pragma once
// What the game state takes from a world definition: the world's name and, per node, its type,
// default state, level path or paths, and price.
//
// The world files also hold map objects, tile loops and unlock callbacks that need the world-map
// scene to run; until they can be run, the node data of the three live worlds comes from the
// table in world_definitions.cpp, which states the same nodes.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "shell/state_constants.hpp"

namespace game {

// A node's levels: one path (a level without difficulty) or one path per difficulty.
struct LevelPaths {
  std::optional<std::string> easy, medium, hard;
  bool operator==(const LevelPaths&) const = default;
};
using NodeLevel = std::variant<std::string, LevelPaths>;

struct WorldNodeDefinition {
  int type = OVERWORLD_NODE_TYPE_LEVEL;
  std::optional<int> defaultState;  // level nodes
  std::optional<NodeLevel> level;
  std::optional<double> price;  // absent: 0
};

struct WorldDefinition {
  std::string name;
  std::vector<WorldNodeDefinition> nodes;  // node i is nodes[i - 1]
};

// The world files, in the order the game state reads them.
inline const std::array<std::string, 3> kWorldFiles = {"game-worlds/forest.lua", "game-worlds/cave.lua",
                                                       "game-worlds/city.lua"};
inline const std::string kForestWorldFile = "game-worlds/forest.lua";

// Whether a path is one of the game's own world files. Every world path that comes from a save
// (the current world, a world's `file`) is checked with this before anything loads it: a save is
// outside input, and its paths must never lead the world map to another file.
bool isGameWorldFile(const std::string& path);

// Reads a world definition; nullopt when the file cannot be read.
using WorldDefinitionSource = std::function<std::optional<WorldDefinition>(const std::string& file)>;

// The three live worlds (by their file paths); nullopt for any other path.
std::optional<WorldDefinition> builtInWorldDefinition(const std::string& file);

}  // namespace game
