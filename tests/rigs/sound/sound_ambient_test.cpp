// The ambient sound player on the headless mixer (dummy audio driver), stepped frame by frame:
// pauses counted in steps, back-to-back channels, no overlap, stop at the next step, volumes, and
// the silent build with sound off. Clips are the game's generated sounds; a clip "ends" in these
// tests when the test stops it, since the dummy device plays in wall-clock time.
#include "rigs/sound/sound_ambient.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "code/kinds/sound.hpp"
#include "engine/audio/mixer.hpp"
#include "support/res_fixture.hpp"

namespace {

struct Ambient : restest::ResFixture {
  static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 0); }
  restest::InRoot root;
  std::unique_ptr<eng::Mixer> mixer;
  Ambient() {
    mixer = std::make_unique<eng::Mixer>(engine);
    ctx.mixer = mixer.get();
    ctx.soundOn = true;
  }
  ~Ambient() override {
    scene->cleanUp();
    ctx.mixer = nullptr;
  }
  void SetUp() override {
    if (!mixer->isOpen()) GTEST_SKIP() << "no audio device";
    if (!std::filesystem::exists("resources/sound/Jet_Loop_1.L.wav")) GTEST_SKIP() << "sounds not generated";
  }
  static game::AmbientChannel channel(std::vector<std::string> clips) {
    game::AmbientChannel c;
    c.clips = std::move(clips);
    return c;
  }
  static bool playing(const game::AmbientSoundPlayer& p, std::size_t ch) { return p.channels()[ch].voice->isPlaying(); }
  static void endClips(const game::AmbientSoundPlayer& p, std::size_t ch) {
    for (auto& s : p.channels()[ch].sounds) s->stop();
  }
};

const std::string kJet = "resources/sound/Jet_Loop_1.L.wav";

TEST_F(Ambient, DefaultPauseIsNeverShorterThan300Steps) {
  for (int run = 0; run < 3; ++run) {
    auto player = game::loadAmbientSound(env(), {channel({kJet})});
    player->play();
    int first = 0;
    for (int step = 1; step <= 1600 && !first; ++step) {
      steps(1);
      if (playing(*player, 0)) first = step;
    }
    // The loop starts one step after play; the countdown then runs 300 to 1500 passes.
    EXPECT_GE(first, 301);
    EXPECT_LE(first, 1501);
    player->stop();
    steps(1);
    EXPECT_FALSE(playing(*player, 0));
  }
}

TEST_F(Ambient, NodelayChannelPlaysAgainAtTheFirstStepAfterItsClipEnds) {
  auto player = game::loadAmbientSound(env(), {game::rocketVolleyChannels()[0]});
  player->play();
  steps(2);
  EXPECT_TRUE(playing(*player, 0));
  endClips(*player, 0);
  EXPECT_FALSE(playing(*player, 0));
  steps(1);
  EXPECT_TRUE(playing(*player, 0));
}

TEST_F(Ambient, SeveralClipsArePickedAtRandomAndAChannelNeverOverlapsItself) {
  auto c = channel(
      {"resources/sound/Chatter_1.L.wav", "resources/sound/Chatter_2.L.wav", "resources/sound/Chatter_3.L.wav"});
  c.mindelay = c.maxdelay = 1;
  auto player = game::loadAmbientSound(env(), {c});
  player->play();
  std::set<std::size_t> picked;
  steps(1);
  for (int i = 0; i < 60; ++i) {
    steps(1);
    int sounding = 0;
    for (std::size_t k = 0; k < 3; ++k)
      if (player->channels()[0].sounds[k]->isPlaying().value_or(false)) ++sounding, picked.insert(k);
    EXPECT_EQ(sounding, 1);  // the countdown runs out every step, but a sounding clip is not doubled
    endClips(*player, 0);
  }
  EXPECT_EQ(picked.size(), 3u);
}

TEST_F(Ambient, StopSilencesEveryVoiceAfterTheNextPassAndPlayStartsAgain) {
  auto channels = game::rocketVolleyChannels();
  channels[1].mindelay = channels[1].maxdelay = 1;
  auto player = game::loadAmbientSound(env(), channels);
  player->play();
  steps(3);
  EXPECT_TRUE(playing(*player, 0));
  EXPECT_TRUE(playing(*player, 1));
  player->setVolume(0.5, 2);
  EXPECT_DOUBLE_EQ(player->channels()[0].def.volume, 0.1);
  EXPECT_DOUBLE_EQ(player->channels()[1].def.volume, 0.5);
  player->setVolume(0.3);
  for (const auto& ch : player->channels()) EXPECT_DOUBLE_EQ(ch.def.volume, 0.3);
  // play while playing: the sounding clips go on.
  player->play();
  steps(1);
  EXPECT_TRUE(playing(*player, 0));
  player->stop();
  EXPECT_TRUE(player->stopRequested());
  EXPECT_TRUE(playing(*player, 0));  // nothing happens at the call
  steps(1);
  for (std::size_t ch = 0; ch < 3; ++ch) EXPECT_FALSE(playing(*player, ch));
  EXPECT_FALSE(player->stopRequested());
  steps(30);
  EXPECT_FALSE(playing(*player, 0));
  player->play();
  steps(2);
  EXPECT_TRUE(playing(*player, 0));
}

TEST_F(Ambient, ChannelsFromContentWithTheirDefaultsAndAnEmptyList) {
  auto list = lua::Table::make();
  auto a = lua::Table::make();
  a->array = {lua::Value(kJet)};
  auto b = lua::Table::make();
  b->array = {lua::Value(kJet), lua::Value("resources/sound/Beeps_1.L.wav")};
  b->set(std::string("volume"), 0.4);
  b->set(std::string("nodelay"), true);
  b->set(std::string("mindelay"), 10);
  b->set(std::string("maxdelay"), 20);
  list->array = {lua::Value(a), lua::Value(b)};
  auto channels = game::ambientChannelsFrom(lua::Value(list));
  ASSERT_EQ(channels.size(), 2u);
  EXPECT_EQ(channels[0].clips, std::vector<std::string>{kJet});
  EXPECT_DOUBLE_EQ(channels[0].volume, 0.1);
  EXPECT_FALSE(channels[0].nodelay);
  EXPECT_EQ(channels[0].mindelay, 300);
  EXPECT_EQ(channels[0].maxdelay, 1500);
  EXPECT_EQ(channels[1].clips.size(), 2u);
  EXPECT_DOUBLE_EQ(channels[1].volume, 0.4);
  EXPECT_TRUE(channels[1].nodelay);
  EXPECT_EQ(channels[1].maxdelay, 20);
  // By name, as content loads it; an empty list runs and plays nothing.
  auto out = game::loadRig(env(), "sound-ambient", {lua::Value(lua::Table::make())});
  auto empty = out.at(0).asHandle().as<game::AmbientSoundPlayer>(game::kAmbientSoundHandle);
  ASSERT_TRUE(empty);
  empty->play();
  steps(10);
  EXPECT_TRUE(empty->channels().empty());
}

TEST_F(Ambient, WithSoundOffTheLoopRunsAndNothingPlays) {
  ctx.soundOn = false;
  auto player = game::loadAmbientSound(env(), {game::rocketVolleyChannels()[0]});
  player->play();
  steps(5);
  EXPECT_FALSE(playing(*player, 0));
  player->stop();
  steps(1);
  EXPECT_FALSE(player->stopRequested());
}

}  // namespace
