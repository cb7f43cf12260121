// The cheat wheel: the reading for a table of stop angles (pegs and flipper bend included), the
// spin's step arithmetic and timing in special mode, the developer switch that forces a cheat, the
// prices list, the music, and frames of the offer and of a landed spin.
#include "rigs/gameplay/cheat_wheel.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "../../support/gfx_test_support.hpp"
#include "../../support/menu_fixture.hpp"
#include "code/elements/layer_element.hpp"
#include "code/kinds/sound.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/textbox.hpp"
#include "code/util/random.hpp"
#include "engine/gfx/renderer.hpp"
#include "rigs/gameplay/cheat_texts.hpp"

namespace {

using namespace game::cheat;

struct ReadingCase {
  double rotation;  // where the wheel stopped
  double bend;      // what the flipper thread made of it
  int reading;
  int segment;
  const char* cheat;  // wheel 1
};

TEST(CheatWheelReading, StopAnglesGiveTheReadingSegmentAndCheat) {
  // Plain reading r (no peg near) lies at rotation -(90 - r) mod 360.
  const std::vector<ReadingCase> cases = {
      {-496, 0, 314, 11, "lightning"},  // the special-mode spin
      {-90, 5, 5, 1, "treasure"},       // a peg right under the pointer bends the flipper 5
      {-75, 0, 15, 1, "treasure"},
      {-60, 0, 30, 1, "treasure"},  // p = 0 would bend; with no bend 30 is still
                                    // segment 1
      {-59, 0, 31, 2, "anvil"},
      {-120, 0, 330, 11, "lightning"},
      {-119, 0, 331, 12, "death"},
      {-91, 0, 359, 12, "death"},
      {-450, 0, 0, 1, "treasure"},  // a whole turn on: reading 0
      {-34, 9, 65, 3, "bomb"},      // plain 56, four degrees past the peg at 60: held back, 65
      {-28, 3, 65, 3, "bomb"},      // plain 62, the peg at 60 two degrees from the pointer: 65
      {-35, 0, 55, 2, "anvil"},     // plain 55: the flipper is free
      {100, 0, 350, 12, "death"},   // a positive (counter-clockwise) rotation reads its magnitude
  };
  for (const auto& c : cases) {
    const int r = wheelReading(c.rotation, c.bend);
    EXPECT_EQ(r, c.reading) << c.rotation;
    EXPECT_EQ(wheelSegment(r), c.segment) << c.rotation;
    EXPECT_STREQ(wheelCheat(1, wheelSegment(r)), c.cheat) << c.rotation;
  }
}

TEST(CheatWheelReading, TheFlipperBendsNearEveryPeg) {
  struct BendCase {
    double rotation, p, bend;
  };
  // p is the plain reading's distance past the boundary below it.
  const std::vector<BendCase> cases = {
      {-496, 14, 0}, {-90, 0, 5}, {-62, 28, 7}, {-64, 26, 9}, {-65, 25, 0},       {-30, 0, 5},
      {-32, 28, 7},  {-25, 5, 0}, {-27, 3, 2},  {-88, 2, 3},  {-60.5, 29.5, 5.5},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(pegDistance(c.rotation), c.p) << c.rotation;
    EXPECT_DOUBLE_EQ(flipperBend(pegDistance(c.rotation)), c.bend) << c.rotation;
  }
  // A stop at the bend the flipper set reads the peg's boundary plus 5 whenever a peg holds it.
  for (int plain = 0; plain < 360; ++plain) {
    const double rotation = -std::fmod(90 - plain + 360, 360) - 720;
    const double b = flipperBend(pegDistance(rotation));
    const int r = wheelReading(rotation, b);
    if (b > 0) {
      EXPECT_EQ((r - 5 + 360) % 30, 0) << plain;
    } else {
      EXPECT_EQ(r, plain) << plain;
    }
  }
}

TEST(CheatWheelReading, StepsTurnTheTriangularNumber) {
  EXPECT_EQ(spinDegrees(40), 820);
  EXPECT_EQ(spinDegrees(80), 3240);
  EXPECT_EQ(spinDegrees(kSpecialSteps), 496);
  EXPECT_EQ(cheatInfo("death")->name, std::string("SLOT OF DEATH"));
  EXPECT_EQ(cheatInfo("portal"), nullptr);
}

struct Wheel : menutest::MenuFixture {
  std::shared_ptr<game::Scene> scene = game::Scene::create(nav.get());
  std::shared_ptr<game::Layer> layer = game::makeLayer(scene->env());
  Wheel() {
    scene->pushLayer(layer);
    nav->gotoScene(scene);
    store.gamestate->coins = 1234;
  }
  std::shared_ptr<game::CheatWheel> load(std::optional<std::string> forced = std::nullopt) {
    game::CheatWheelDef d;
    d.layer = layer;
    d.forcedCheat = std::move(forced);
    return game::loadCheatWheel(scene->env(), d);
  }
  void frame(const std::string& name) {
    eng::Window* win = gfxtest::window(960, 640);
    if (!win) return;
    eng::Renderer r(win, &engine);
    r.setRenderPasses({layer});
    r.drawFrame();
    std::filesystem::create_directories("out/cheats");
    EXPECT_TRUE(r.capturePng("out/cheats/" + name + ".png"));
  }
};

TEST_F(Wheel, ASpecialSpinTurns496DegreesIn31StepsAndAwardsLightning) {
  auto w = load();
  w->setSpecialMode();
  w->choose();
  EXPECT_EQ(w->balloonText->text(), "");
  EXPECT_TRUE(*w->yes->isVisible());
  w->setText(texts::kFreeSpin);
  step(2);
  frame("wheel-offer");
  w->clear(true);
  w->setYesNoVisible(false);
  w->getReadyToSpin(3);
  EXPECT_FALSE(w->isReady());
  ASSERT_TRUE(stepUntil([&] { return w->isReady(); }, 120));
  EXPECT_NEAR(w->wheelGroup->getLoc().x, 0, 1e-9);
  w->clear(true);
  w->setYesNoVisible(false);
  w->spin(3);  // special mode spins wheel 1 from 0 whatever is passed
  step(1);
  EXPECT_TRUE(w->isSpinning());
  EXPECT_EQ(w->text(), texts::kRoundAndRound);
  int frames = 1;
  while (w->isSpinning() && frames < 600) {
    step(1);
    ++frames;
  }
  EXPECT_FALSE(w->isSpinning());
  EXPECT_NEAR(frames / 60.0, 3.1, 0.6);  // 31 steps of a tenth of a second
  EXPECT_EQ(w->rotation(), -496);
  EXPECT_EQ(w->reading(), 314);
  ASSERT_TRUE(w->getCheat());
  EXPECT_EQ(*w->getCheat(), "lightning");
  EXPECT_EQ(w->text(), cheatInfo("lightning")->text);
  EXPECT_EQ(w->execute->color().a, 1.0f);
  frame("wheel-landed");
  // A re-spin in special mode starts from 0 again and lands the same way.
  w->spin(1);
  ASSERT_TRUE(stepUntil([&] { return !w->isSpinning() && w->rotation() == -496; }, 600));
  EXPECT_EQ(*w->getCheat(), "lightning");
}

TEST_F(Wheel, AnOrdinarySpinLandsOnTheSegmentItsStopAngleReads) {
  game::Random::instance().seed(7);
  auto w = load();
  const int start = w->rotation();
  EXPECT_GE(start, 1);
  EXPECT_LE(start, 359);
  w->spin(1);
  step(2);
  ASSERT_TRUE(stepUntil([&] { return !w->isSpinning(); }, 900));
  const int turned = start - w->rotation();
  int n = 0;
  while (spinDegrees(n) < turned) ++n;
  EXPECT_EQ(spinDegrees(n), turned);
  EXPECT_GE(n, kMinSteps);
  EXPECT_LE(n, kMaxSteps);
  // The reading takes the bend the flipper shows: the one it set in the frame before the stop,
  // within a sixth of a degree of the stop angle's own.
  EXPECT_DOUBLE_EQ(w->flipper->getRot(), w->bend());
  EXPECT_NEAR(w->bend(), flipperBend(pegDistance(w->rotation())), 1.0);
  EXPECT_EQ(w->reading(), wheelReading(w->rotation(), w->bend()));
  EXPECT_EQ(*w->getCheat(), std::string(wheelCheat(1, wheelSegment(w->reading()))));
  EXPECT_EQ(w->music()->isPlaying().value_or(true), true);  // silent, still playing
}

TEST_F(Wheel, ForceCheatAwardsAtOnceWithoutTurning) {
  auto w = load("shot");
  const int start = w->rotation();
  w->spin(1);
  step(2);
  EXPECT_FALSE(w->isSpinning());
  EXPECT_EQ(w->rotation(), start);
  ASSERT_TRUE(w->getCheat());
  EXPECT_EQ(*w->getCheat(), "shot");
  EXPECT_EQ(w->text(), cheatInfo("shot")->text);
}

TEST_F(Wheel, PricesAreTheRigsOwnListAndClearStopsTheMusicUnlessKept) {
  auto w = load();
  EXPECT_EQ(w->getWheelPrices(), (std::vector<int>{200, 400, 600}));
  w->setWheelPrices({0, 0, 0});
  auto& list = w->getWheelPrices();
  list[0] = 5;
  EXPECT_EQ(w->getWheelPrices()[0], 5);
  EXPECT_FALSE(w->getCheat());
  w->choose();
  step(1);
  w->updateCoins();
  EXPECT_EQ(w->coinText->text(), "1234");
  w->clear(true);
  EXPECT_FALSE(*w->balloon->isVisible());
  EXPECT_FALSE(*w->wheel->isVisible());
  if (w->music()->soundOn()) {
    EXPECT_TRUE(w->music()->isPlaying().value_or(false));
    w->clear();
    EXPECT_FALSE(w->music()->isPlaying().value_or(true));
  }
}

}  // namespace
