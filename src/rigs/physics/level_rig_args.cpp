/*
 * Translates between a rig's positional argument list and the named fields of LevelRigArgs, in
 * both directions.
 */
#include "rigs/physics/level_rig_args.hpp"

#include "code/content/content_factories.hpp"
#include "code/elements/layer_element.hpp"
#include "code/kinds/camera_fitter.hpp"
#include "rigs/gameplay/gameplay_camera.hpp"
#include "rigs/gameplay/hud_counters.hpp"
#include "rigs/physics/gameplay_world.hpp"
#include "rigs/physics/physics_wolf.hpp"

namespace game {

lua::Value layerHandle(const std::shared_ptr<Layer>& layer) {
  return layer ? lua::Value(contentHandle(layer)) : lua::Value();
}

std::shared_ptr<Layer> layerOf(const lua::Value& v) {
  // The kind is checked first, so nil or a number gives a null layer instead of being read as a
  // handle.
  if (v.kind() != lua::Value::Kind::Handle) return nullptr;
  return v.asHandle().as<Layer>(content::kLayer);
}

LevelRigArgs LevelRigArgs::from(const Args& a) {
  // Positions past the end read as nil, so a short list leaves null pointers and zero coordinates.
  auto at = [&a](std::size_t i) -> const lua::Value& { return i < a.size() ? a[i] : lua::nilValue(); };
  LevelRigArgs r;
  r.layer = layerOf(at(0));
  r.world = gameplayWorldOf(at(1));
  r.x = at(2).isNumber() ? at(2).asNumber() : 0;
  r.y = at(3).isNumber() ? at(3).asNumber() : 0;
  r.fitter = fitterOf(at(4));
  r.wolf = wolfOf(at(5));
  r.coinCounter = coinCounterOf(at(6));
  return r;
}

// Must keep the order that from() reads. An empty struct still gives seven values: nil for each
// object and 0 for x and y.
Args LevelRigArgs::toArgs() const {
  return {layerHandle(layer),
          world ? gameplayWorldHandle(world) : lua::Value(),
          x,
          y,
          fitter ? fitterHandle(fitter) : lua::Value(),
          wolf ? wolfHandle(wolf) : lua::Value(),
          coinCounter ? coinCounterHandle(coinCounter) : lua::Value()};
}

}  // namespace game
