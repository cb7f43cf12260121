// The audio-cue and title machines on the real gameplay scene with the mixer on (no device; fades
// run on simulated time): the music's fades around a shot and their ease, and the titles over the
// preview.
#include <gtest/gtest.h>

#include "code/kinds/sound.hpp"
#include "code/kinds/textbox.hpp"
#include "engine/audio/mixer.hpp"
#include "support/play_level.hpp"

namespace {

using Play = game::PlayMachine::Play;

struct AudioCues : ::testing::Test, testsupport::PlayLevel {
  std::unique_ptr<eng::Mixer> mixer = std::make_unique<eng::Mixer>(engine, false);
  AudioCues() {
    ctx.mixer = mixer.get();
    ctx.soundOn = true;
    load("tests/fixtures/levels/small-level.lua");
  }
  ~AudioCues() override {
    nav->clearStack();
    if (s) s->cleanUp();
    s.reset();
  }
  double music() { return s->music->volume().value_or(-1); }
  eng::Vec2 plunger() {
    const auto b = cannon->barrel->getWorldLoc();
    return {b.x - 90, b.y};
  }
};

// The pull fades the music out with a sharp ease in (most of the fall early), and the return to
// the cannon fades it back with an ease out (most of the rise late): half-way through each 2 s
// fade the volume is far from the smooth ease's midpoint of 0.25.
TEST_F(AudioCues, ThePullFadesTheMusicOutSharplyAndTheReturnEasesItBackIn) {
  ASSERT_TRUE(until(Play::InCannon));
  waitForAim();
  EXPECT_NEAR(music(), 0.5, 1e-9);
  const auto p = plunger();
  touch.queueTouch({eng::TouchEvent::Kind::Down, 1, p.x, p.y, 1});
  frames(2);
  ASSERT_EQ(s->playMachine->state(), Play::Aim);
  const auto b = cannon->barrel->getWorldLoc();
  touch.queueTouch({eng::TouchEvent::Kind::Move, 1, b.x - 30, b.y, 1});  // the dead zone: no shot
  frames(59);
  // 0.5 * (1 - 0.5)^3 after 1 s of 2 (one frame of slack either way).
  EXPECT_NEAR(music(), 0.0625, 0.01);
  frames(70);
  EXPECT_NEAR(music(), 0, 1e-9);
  touch.queueTouch({eng::TouchEvent::Kind::Up, 1, b.x - 30, b.y, 1});
  ASSERT_TRUE(until(Play::InCannon, 10));
  frames(59);
  // 0.5 * 0.5^2 after 1 s of 2.
  EXPECT_NEAR(music(), 0.125, 0.01);
  frames(70);
  EXPECT_NEAR(music(), 0.5, 1e-9);
}

// The titles: white texts and black shadows shown for 2 s, then linear fades (shadows 0.5 s,
// texts 1 s), then hidden and their colours back.
TEST_F(AudioCues, TheTitlesShowForTwoSecondsThenFadeLinearlyAndHide) {
  ASSERT_EQ(s->titles.size(), 4u);
  frames(3);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(s->titles[i]->isVisible().value_or(false)) << i;
    EXPECT_FLOAT_EQ(s->titles[i]->color().r, i % 2 ? 0.f : 1.f) << i;
    EXPECT_FLOAT_EQ(s->titles[i]->color().a, 1.f) << i;
  }
  // 2.25 s after the load (the titles came up on its third frame): 0.2 s into the fades, a fifth
  // of the texts' (a smooth ease would still be above 0.9) and two fifths of the shadows'.
  frames(2 * 60 + 15 - 3);
  EXPECT_NEAR(s->titles[0]->color().a, 0.8, 0.03);
  EXPECT_NEAR(s->titles[1]->color().a, 0.6, 0.05);
  EXPECT_NEAR(s->titles[2]->color().a, 0.8, 0.03);
  frames(60);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_FALSE(s->titles[i]->isVisible().value_or(true)) << i;
    EXPECT_FLOAT_EQ(s->titles[i]->color().a, 1.f) << i;
  }
}

}  // namespace
