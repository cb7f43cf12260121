#pragma once
// The positional arguments every rig spawned from a level map gets: (world layer, physics world,
// x, y, camera fitter, wolf, coin counter), x and y the centre of its footprint in world units (a
// missing one counts as 0). Rigs take the leading ones they need. `from` reads the positional
// arguments of a load by name; `toArgs` gives them back as handles of the same objects.
#include <memory>

#include "code/elements/registry.hpp"
#include "lua/value.hpp"

namespace game {

class CameraFitter;
class CoinCounter;
class Layer;
class GameplayWorld;
class Wolf;

struct LevelRigArgs {
  std::shared_ptr<Layer> layer;
  std::shared_ptr<GameplayWorld> world;
  double x = 0, y = 0;
  std::shared_ptr<CameraFitter> fitter;
  std::shared_ptr<Wolf> wolf;
  std::shared_ptr<CoinCounter> coinCounter;

  static LevelRigArgs from(const Args& a);
  Args toArgs() const;
};

lua::Value layerHandle(const std::shared_ptr<Layer>& layer);
std::shared_ptr<Layer> layerOf(const lua::Value& v);

}  // namespace game
