// The developer's particle test "scene-test-particle": one particle effect, the one the switch
// TEST_PARTICLES_FILE names, played over a plain background of the TEST_PARTICLES_BACKGROUND_
// colour. It bursts TEST_PARTICLES_RATE particles a second at the centre, or anywhere on the
// screen with TEST_PARTICLES_RANDOM_LOC, or runs the effect's own emitters with
// TEST_PARTICLES_USES_EMITTER (when the effect has them). A tap raises EVENT_DONE, and the test
// loop loads the scene afresh, so a switch changed in the configuration shows at the next run.
#include <algorithm>
#include <memory>
#include <string>

#include "code/context.hpp"
#include "code/elements/layer_element.hpp"
#include "code/elements/registry.hpp"
#include "code/kinds/particle_effect.hpp"
#include "code/kinds/thread.hpp"
#include "code/util/random.hpp"
#include "engine/engine.hpp"
#include "engine/gfx/renderer.hpp"
#include "engine/log.hpp"
#include "rigs/menu/menu_kit.hpp"
#include "rigs/particles/particle_effects.hpp"
#include "shell/shell_context.hpp"
#include "shell/start/dev_switches.hpp"

namespace game {
namespace {

constexpr int EVENT_DONE = 1;

struct ParticleTestSettings {
  std::string file = "rigs/particles-hay.lua";
  bool usesEmitter = false, randomLoc = false;
  double rate = 120;
  eng::Color background{0, 0, 0, 1};
};

ParticleTestSettings settings() {
  ParticleTestSettings t;
  const auto* sc = ShellContext::current();
  if (!sc || !sc->config) return t;
  const DevSwitches& c = *sc->config;
  t.file = c.TEST_PARTICLES_FILE;
  t.usesEmitter = c.TEST_PARTICLES_USES_EMITTER;
  t.randomLoc = c.TEST_PARTICLES_RANDOM_LOC;
  t.rate = c.TEST_PARTICLES_RATE;
  t.background =
      eng::Color{static_cast<float>(c.TEST_PARTICLES_BACKGROUND_R), static_cast<float>(c.TEST_PARTICLES_BACKGROUND_G),
                 static_cast<float>(c.TEST_PARTICLES_BACKGROUND_B), static_cast<float>(c.TEST_PARTICLES_BACKGROUND_A)};
  return t;
}

// A point on the screen, in the layer's units (origin at the centre).
eng::Vec2 somewhere() {
  const auto& l = ctx().screen.logical;
  const double hw = std::max(l.unitsX, 1.0) / 2, hh = std::max(l.unitsY, 1.0) / 2;
  return {Random::instance().randomFloat(-hw, hw), Random::instance().randomFloat(-hh, hh)};
}

// Bursts of the effect spaced so that `rate` particles come out a second (one burst a frame at
// most); the effect's emitters instead when asked for and offered. Ends with a tap.
eng::Task<> play(std::weak_ptr<Scene> weak, std::shared_ptr<ParticleEffect> fx, std::shared_ptr<Layer> layer,
                 ParticleTestSettings t) {
  const bool emitters = t.usesEmitter && (fx->shape().ops & effect_op::Emitters);
  if (emitters) {
    if (fx->shape().ops & effect_op::SetLoc) fx->setLoc(0, 0);
    fx->start();
  }
  const double perBurst = std::max(fx->shape().burst, 1);
  const double interval = t.rate > 0 ? perBurst / t.rate : 0;
  double due = 0, moved = 0;
  for (;;) {
    co_await eng::nextFrame();
    auto scene = weak.lock();
    if (!scene) co_return;
    const double dt = ctx().engine ? ctx().engine->clock().step() : 1.0 / 60;
    if (emitters) {
      // The emitters run on their own; with random places they jump once a second.
      if (t.randomLoc && (moved += dt) >= 1 && (fx->shape().ops & effect_op::SetLoc)) {
        moved = 0;
        const auto p = somewhere();
        fx->setLoc(p.x, p.y);
      }
    } else if (t.rate > 0 && (due += dt) >= interval) {
      due = std::max(0.0, due - interval);
      const auto p = t.randomLoc ? somewhere() : eng::Vec2{0, 0};
      fx->emit(p.x, p.y);
    }
    if (menu::releasedOn(*layer) && menu::isCurrent(scene)) {
      scene->navEvent(EVENT_DONE);
      co_return;
    }
  }
}

void build(Scene& scene, const Args&) {
  auto& env = scene.env();
  const ParticleTestSettings t = settings();
  if (auto* r = ctx().renderer) r->setClearColor(t.background);
  auto layer = env.add(Element::make<Layer>());
  auto fx = loadParticleEffect(env, t.file);
  fx->setLayer(layer);
  eng::logLine("particle test: " + t.file + (fx->plays() ? "" : " plays nothing"));
  makeThread(env)->run(play(scene.selfScene(), fx, layer, t));
  scene.pushLayer(layer);
}

const bool registered = [] {
  // Registered under the path the particle test loads it by.
  Registry::instance().addScene<Scene>("../util/particle-test/scene-test-particle", build);
  return true;
}();

}  // namespace
}  // namespace game
