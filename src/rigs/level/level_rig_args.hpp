#pragma once
// The positional arguments every rig spawned from a level map gets: (world layer, physics world,
// x, y, camera fitter, wolf, coin counter), x and y the centre of its footprint in world units (a
// missing one counts as 0). Rigs take the leading ones they need.
#include <memory>

#include "code/elements/registry.hpp"
#include "lua/value.hpp"

namespace game {

class Layer;
class GameplayWorld;

struct LevelRigArgs {
  std::shared_ptr<Layer> layer;
  std::shared_ptr<GameplayWorld> world;
  double x = 0, y = 0;
  lua::Value fitter, wolf, coinCounter;

  static LevelRigArgs from(const Args& a);
  Args toArgs() const;
};

lua::Value layerHandle(const std::shared_ptr<Layer>& layer);
std::shared_ptr<Layer> layerOf(const lua::Value& v);

}  // namespace game
