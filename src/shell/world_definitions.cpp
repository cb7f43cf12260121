#include "shell/world_definitions.hpp"

namespace game {
namespace {

// Eighteen level nodes in a chain: node 1 open, the rest locked; nodes 6, 12 and 18 the straw,
// stick and brick mansions with their prices; the other nodes hold three levels each, numbered 1
// to 5 on nodes 1 to 5, 6 to 10 on nodes 7 to 11 and 11 to 15 on nodes 13 to 17. The forest's
// node 1 is the tutorial level instead of level 1.
WorldDefinition liveWorld(const std::string& name, std::array<double, 3> mansionPrices) {
  static const std::array<const char*, 3> mansionKinds = {"straw", "stick", "brick"};
  WorldDefinition w{name, {}};
  for (int node = 1; node <= 18; ++node) {
    WorldNodeDefinition n;
    n.type = OVERWORLD_NODE_TYPE_LEVEL;
    n.defaultState = node == 1 ? LEVEL_STATE_UNLOCKED : LEVEL_STATE_LOCKED;
    if (node % 6 == 0) {
      const int m = node / 6 - 1;
      n.level = "game-levels/" + name + "-mansion-" + mansionKinds[m] + ".lua";
      n.price = mansionPrices[m];
    } else if (name == "forest" && node == 1) {
      n.level = std::string("game-levels/new-forest-new-tutorial.lua");
    } else {
      const int levelNumber = node - node / 6;
      const std::string stem = "game-levels/new-" + name + "-" + std::to_string(levelNumber);
      n.level = LevelPaths{stem + "-easy.lua", stem + "-med.lua", stem + "-hard.lua"};
    }
    w.nodes.push_back(std::move(n));
  }
  return w;
}

}  // namespace

bool isGameWorldFile(const std::string& path) {
  for (const auto& f : kWorldFiles)
    if (f == path) return true;
  return false;
}

std::optional<WorldDefinition> builtInWorldDefinition(const std::string& file) {
  if (file == kWorldFiles[0]) return liveWorld("forest", {100, 300, 500});
  if (file == kWorldFiles[1]) return liveWorld("cave", {250, 500, 750});
  if (file == kWorldFiles[2]) return liveWorld("city", {250, 500, 750});
  return std::nullopt;
}

}  // namespace game
