// A level pulled back well beyond its lower edge, in the whole game headless: below the level's
// ground only the level's own ground shows, never the sky's clear colour.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>

#include "code/kinds/camera_fitter.hpp"
#include "engine/gfx/image.hpp"
#include "engine/gfx/renderer.hpp"
#include "rigs/level/gameplay_camera.hpp"
#include "scenes/gameplay/play_machine.hpp"
#include "scenes/gameplay/scene_gameplay.hpp"
#include "support/game_run.hpp"

namespace {

using Play = game::PlayMachine::Play;

struct LevelGround : testsupport::GameRun, ::testing::WithParamInterface<const char*> {
  std::shared_ptr<game::GameplayScene> level() { return std::dynamic_pointer_cast<game::GameplayScene>(current()); }
};

// Pixels of the bottom tenth of a frame that show the clear colour: sky where ground should be.
int skyPixelsAtTheBottom(const eng::Image& im, const eng::Color& sky) {
  const auto near = [](std::uint8_t v, float c) { return std::abs(v - c * 255) <= 3; };
  int n = 0;
  for (int y = im.height * 9 / 10; y < im.height; ++y)
    for (int x = 0; x < im.width; ++x) {
      const auto* p = im.at(x, y);
      n += near(p[0], sky.r) && near(p[1], sky.g) && near(p[2], sky.b);
    }
  return n;
}

TEST_P(LevelGround, PulledBackTheGroundGoesOnBelowTheLevel) {
  const std::string name = GetParam();
  playOnly("game-levels/" + name + ".lua");
  ASSERT_TRUE(start());
  eng::Color sky{};
  bool framed = false;
  run([&]() -> eng::Task<> {
    auto inCannon = [this] {
      auto s = level();
      return s && s->playMachine && s->playMachine->state() == Play::InCannon;
    };
    if (!co_await until(inCannon, 2400)) co_return;
    // Zoomed out 2.5 times over the level's middle, the view's lower edge 400 units below the
    // level's lower bound.
    auto& fit = *level()->playCamera->fitter;
    fit.setFitScale(2.5);
    fit.setFitLoc(level()->bounds.width / 2, level()->bounds.lower - 400 + 320 * 2.5);
    co_await until([&] { return fit.getFitDistance() < 1; }, 900);
    capture("ground-" + name);
    co_await frames(1);
    sky = game->context().renderer->clearColor();
    framed = true;
  });
  ASSERT_TRUE(framed);
  const auto frame = eng::loadImage((source / "out" / ("ground-" + name + ".png")).string());
  ASSERT_TRUE(frame);
  EXPECT_EQ(skyPixelsAtTheBottom(*frame, sky), 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelGround, ::testing::Values("new-forest-2-easy", "new-city-2-easy"));

}  // namespace
