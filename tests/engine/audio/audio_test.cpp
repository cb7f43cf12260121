// The sound mixer on the dummy audio driver (CTest sets SDL_AUDIODRIVER=dummy).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_messages.hpp"
#include "engine/audio/mixer.hpp"
#include "engine/audio/sound.hpp"
#include "engine/engine.hpp"
#include "engine/io/files.hpp"
#include "engine/log.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

// A mono 16-bit WAV of a sine tone.
std::string wavBytes(double seconds, int rate = 22050) {
  // The fraction is cut off: 0.05 s at 22050 Hz gives 1102 frames.
  const auto frames = static_cast<std::uint32_t>(seconds * rate);
  std::string out;
  // WAV numbers are little-endian, so the lowest byte goes out first whatever the machine's own
  // order.
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i) & 0xff);
  };
  auto u16 = [&](std::uint16_t v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>(v >> 8);
  };
  out += "RIFF";
  // The RIFF size leaves out its own 8 bytes: 36 more header bytes, then two bytes per frame.
  u32(36 + frames * 2);
  out += "WAVEfmt ";
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(static_cast<std::uint32_t>(rate));
  // Bytes per second: one channel of two bytes, so 22050 Hz gives 44100.
  u32(static_cast<std::uint32_t>(rate) * 2);
  u16(2);
  u16(16);
  out += "data";
  u32(frames * 2);
  // Samples pass through a signed type first, because converting a negative double straight to
  // unsigned is undefined.
  for (std::uint32_t i = 0; i < frames; ++i)
    u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(i * 0.1))));
  return out;
}

struct Audio : ::testing::Test {
  // The last 0 keeps a driver that is already set in the environment.
  static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 0); }

  eng::Engine engine;
  // Held by pointer so that tests can destroy the mixer early or build another one.
  std::unique_ptr<eng::Mixer> mixer;
  testsupport::TempDir tmp{"audio"};
  std::string dir = tmp.path();

  void SetUp() override { mixer = std::make_unique<eng::Mixer>(engine); }
  void TearDown() override { mixer.reset(); }
  std::string wav(const std::string& name, double seconds) {
    const std::string p = dir + "/" + name;
    // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a function
    // that returns a string.
    EXPECT_TRUE(eng::writeFileAtomic(p, wavBytes(seconds)));
    return p;
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) engine.step();
  }
};

TEST_F(Audio, MissingOrUnreadableFileIsLoggedWithItsPathAndPlaysAsNothing) {
  const std::string missing = dir + "/no-such-sound.wav";
  const std::string garbage = dir + "/garbage.wav";
  ASSERT_TRUE(eng::writeFileAtomic(garbage, "this is not a sound file"));
  // One file fails to open and the other fails to decode. The capture is new for each, so a path
  // found in it belongs to that file.
  for (const auto& path : {missing, garbage}) {
    eng::LogCapture log;
    eng::Sound s(*mixer);
    EXPECT_FALSE(s.load(path, eng::Sound::LoadMode::Streamed));
    EXPECT_TRUE(log.contains(path)) << path;
    // After a failed load every call still has to be accepted and do nothing.
    s.setLooping(true);
    s.setVolume(0.5);
    s.play();
    s.pause();
    EXPECT_FALSE(s.isPlaying());
    s.stop();
    auto fade = s.seekVolume(0, 0.1);
    // Ten steps are about 0.17 s, longer than the fade.
    steps(10);
    EXPECT_FALSE(fade->isBusy());  // a fade on a silent sound still ends
  }
}

TEST_F(Audio, PlayStopPauseAndRestartOnTheDummyDevice) {
  ASSERT_TRUE(mixer->isOpen()) << "the dummy driver should open";
  eng::Sound s(*mixer);
  // Two seconds, so that the tone does not run out by itself between the checks.
  ASSERT_TRUE(s.load(wav("tone.wav", 2.0)));
  EXPECT_FALSE(s.isPlaying());
  s.play();
  EXPECT_TRUE(s.isPlaying());
  s.play();  // restarts
  EXPECT_TRUE(s.isPlaying());
  s.pause();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_TRUE(s.isPaused());
  s.play();  // resumes
  EXPECT_TRUE(s.isPlaying());
  s.stop();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_FALSE(s.isPaused());
}

TEST_F(Audio, AShortSoundEndsByItselfWhileALoopingOneGoesOn) {
  ASSERT_TRUE(mixer->isOpen());
  eng::Sound once(*mixer), loop(*mixer);
  ASSERT_TRUE(once.load(wav("short.wav", 0.05)));
  ASSERT_TRUE(loop.load(wav("loop.wav", 0.05)));
  loop.setLooping(true);
  once.play();
  loop.play();
  // Playback runs on the device's real time and not on engine steps, so the test polls, with a
  // deadline that keeps a stuck sound from hanging it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (once.isPlaying() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(once.isPlaying());
  EXPECT_TRUE(loop.isPlaying());
}

TEST_F(Audio, AStoppedSoundNeverStopsTheSoundThatTookItsChannel) {
  ASSERT_TRUE(mixer->isOpen());
  const std::string tone = wav("tone.wav", 2.0);
  eng::Sound a(*mixer), b(*mixer);
  ASSERT_TRUE(a.load(tone));
  ASSERT_TRUE(b.load(tone));
  a.play();
  a.stop();
  b.play();  // likely on the channel a had
  // These calls reach a sound that has given up its channel; if it still used the old channel,
  // they would silence b.
  a.stop();
  a.setVolume(0);
  a.pause();
  EXPECT_FALSE(a.isPlaying());
  EXPECT_TRUE(b.isPlaying());
}

TEST_F(Audio, MoreSoundsThanChannelsAllPlay) {
  ASSERT_TRUE(mixer->isOpen());
  const std::string tone = wav("tone.wav", 2.0);
  std::vector<std::unique_ptr<eng::Sound>> sounds;
  for (int i = 0; i < 40; ++i) {
    sounds.push_back(std::make_unique<eng::Sound>(*mixer));
    ASSERT_TRUE(sounds.back()->load(tone));
    sounds.back()->setLooping(true);
    sounds.back()->play();
  }
  // Checked only after all 40 have started, so a late start that took the channel of an earlier
  // sound would show.
  for (const auto& s : sounds) EXPECT_TRUE(s->isPlaying());
}

TEST_F(Audio, VolumeFadesRunOnSimulatedTimeAndCanBeWaitedOnAndStopped) {
  // No file is loaded: the volume belongs to the sound object and fades even when nothing can be
  // heard.
  eng::Sound s(*mixer);
  s.setVolume(1.0);
  auto fade = s.seekVolume(0.0, 1.0);  // linear over 60 steps of 1/60 s
  int finishedAt = -1;
  engine.scheduler().start([](std::shared_ptr<eng::VolumeFade> f, eng::Engine* e, int* at) -> eng::Task<> {
    co_await eng::waitFor(f);
    *at = static_cast<int>(e->clock().frame());
  }(fade, &engine, &finishedAt));
  steps(30);
  EXPECT_NEAR(s.volume(), 0.5, 1e-9);
  EXPECT_TRUE(fade->isBusy());
  steps(31);
  EXPECT_EQ(s.volume(), 0.0);
  EXPECT_FALSE(fade->isBusy());
  EXPECT_EQ(finishedAt, 60);  // the waiting thread goes on in the step the fade ends

  // The curve gets the elapsed fraction: halfway, 0.5 * 0.5 puts the volume at 0.25.
  auto eased = s.seekVolume(1.0, 1.0, [](double t) { return t * t; });
  steps(30);
  EXPECT_NEAR(s.volume(), 0.25, 1e-9);
  auto next = s.seekVolume(0.5, 1.0);  // replaces the running fade
  EXPECT_FALSE(eased->isBusy());
  steps(30);
  // The replacing fade began at 0.25, where the last one was cut off, so half of its way to 0.5 is
  // 0.375.
  next->stop();
  const double held = s.volume();
  steps(30);
  EXPECT_EQ(s.volume(), held);
  EXPECT_NEAR(held, 0.25 + 0.25 * 0.5, 1e-9);

  s.seekVolume(0.2, 0);
  EXPECT_EQ(s.volume(), 0.2);  // a fade of no time sets the volume at once
}

TEST_F(Audio, MasterVolumeIsClampedAndTheMixerIsAnEngineService) {
  EXPECT_EQ(engine.service<eng::Mixer>(), mixer.get());
  mixer->setMasterVolume(0);
  EXPECT_EQ(mixer->masterVolume(), 0.0);
  mixer->setMasterVolume(3);
  EXPECT_EQ(mixer->masterVolume(), 1.0);
}

TEST_F(Audio, WithoutADeviceTheMixerSaysSoOnceAndEverySoundIsSilent) {
  // The mixer from SetUp has already opened a device, so it must go before another is built with
  // the changed driver.
  mixer.reset();
  const std::string tone = wav("tone.wav", 1.0);
  const char* before = std::getenv("SDL_AUDIODRIVER");
  // Copied because the next setenv may invalidate the pointer from getenv.
  const std::string saved = before ? before : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  eng::LogCapture log;
  mixer = std::make_unique<eng::Mixer>(engine);
  // Put back before any check can leave the test early, or later tests in this process would have
  // no device.
  if (before)
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");
  EXPECT_FALSE(mixer->isOpen());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("no sound device"), std::string::npos);
  eng::Sound s(*mixer);
  // The file itself is valid; the load fails because there is no device.
  EXPECT_FALSE(s.load(tone));
  s.play();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(log.lines().size(), 1u);  // the sound adds nothing: the device was reported once
}

TEST_F(Audio, SoundsOutlivingTheMixerAreHarmless) {
  eng::Sound s(*mixer);
  ASSERT_TRUE(s.load(wav("tone.wav", 1.0)));
  s.play();
  // The sound is still playing here and must notice that its mixer is gone, as the calls below
  // still use it.
  mixer.reset();
  EXPECT_EQ(engine.service<eng::Mixer>(), nullptr);
  EXPECT_FALSE(s.isPlaying());
  s.play();
  auto fade = s.seekVolume(0, 5);
  EXPECT_FALSE(fade->isBusy());  // nothing would move it: it ends at once
  steps(2);
}

}  // namespace
