// The developer's memory test "scene-memleak-test": builds once, without a level around them, the
// heaviest parts of a level (thirteen particle effects, the wolf, gems, blocks, cannons and the coin
// counter), draws nothing and raises EVENT_LOADED; cleaning it up must free all of them. A rig
// whose name is not registered is skipped with a log line.
#include <memory>

#include "code/content/content_factories.hpp"
#include "code/context.hpp"
#include "code/elements/layer_element.hpp"
#include "code/elements/registry.hpp"
#include "code/kinds/particle_effect.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "rigs/level/gameplay_world.hpp"
#include "rigs/particles/particle_table.hpp"

namespace game {
namespace {

constexpr int EVENT_LOADED = 1;

void build(Scene& scene, const Args&) {
  auto& env = scene.env();
  // Never pushed: nothing is drawn.
  auto layer = makeLayer(env);
  scene.particleTable = buildParticleTable(env, kMemoryTestParticleEffects);
  // The world is made directly: not an element of the scene, it goes with its last holder.
  auto world = Element::make<GameplayWorld>(*ctx().engine, false);
  const lua::Value L(lua::Handle::of(content::kLayer, layer)), none;
  const lua::Value W = gameplayWorldHandle(world);
  struct Load {
    const char* rig;
    Args args;
  };
  const Load loads[] = {{"gameplay-hud-coins", {L, 380, 288}},
                        {"physics-wolf", {L, none, W}},
                        {"gameplay-gem-med", {L, W}},
                        {"gameplay-gem-small", {L, W}},
                        {"physics-hay", {L, W}},
                        {"physics-brick", {L, W}},
                        {"gameplay-cannon-float-forest", {L, W, none, none, none}},
                        {"gameplay-cannon-stand-forest", {L, W, none, none, none}}};
  for (const auto& l : loads) {
    if (!Registry::instance().findRig(l.rig)) {
      eng::logLine(std::string("memleak test: no rig ") + l.rig);
      continue;
    }
    loadRig(env, l.rig, l.args);
  }
  scene.navEvent(EVENT_LOADED);
}

const bool registered = [] {
  Registry::instance().addScene<Scene>("scene-memleak-test", build);
  return true;
}();

}  // namespace
}  // namespace game
