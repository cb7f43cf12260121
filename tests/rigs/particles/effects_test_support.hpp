#pragma once
// Shared by the effect tests: the resource fixture with the game's sprite decks registered, a
// particle driver stepping every system and emitter, and the repository root as working folder.
#include <cmath>
#include <memory>

#include "code/elements/layer_element.hpp"
#include "code/kinds/particles.hpp"
#include "code/res/sprite_decks.hpp"
#include "engine/particles/particle_driver.hpp"
#include "support/res_fixture.hpp"

namespace fxtest {

constexpr double kDt = 1.0 / 60.0;

struct EffectsFixture : restest::ResFixture {
  restest::InRoot root;
  eng::ParticleDriver driver{engine};
  std::shared_ptr<game::Layer> layer;

  EffectsFixture() {
    if (!game::res().has("spritedeck")) game::registerFontsAndSpriteDecks();
    layer = game::makeLayer(env());
  }
  void SetUp() override {
    if (!restest::haveGeneratedContent()) GTEST_SKIP() << "resources/build is missing (run scripts/setup)";
  }
  // Frames of the real engine step (emitters, then systems).
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.step();
  }
  static int framesFor(double seconds) { return static_cast<int>(std::ceil(seconds / kDt - 1e-9)); }
};

}  // namespace fxtest
