/*
 * Turns channel lists into a player whose channels each have a voice and a countdown of their own,
 * driven by a coroutine script on one state of a state machine. Building only wires up voices,
 * sounds and script; play() enters the state, whose script draws the first countdowns and then
 * passes over the channels once a frame. stop() merely raises a flag on the player, so the voices
 * are silenced by the loop and not by the caller. A static initialiser at the bottom registers the
 * builder as a rig that hands the player out as a handle.
 */
#include "rigs/sound/sound_ambient.hpp"

#include "code/elements/environment.hpp"
#include "code/elements/registry.hpp"
#include "code/error.hpp"
#include "code/kinds/sound.hpp"
#include "code/kinds/state_machine.hpp"
#include "code/util/random.hpp"

namespace game {

// Malformed content is skipped without a report: a non-table list gives no channels, a non-table
// entry is passed over, and a number field of another type keeps the struct's default. An entry
// without string clips still yields a channel, which step() leaves silent.
std::vector<AmbientChannel> ambientChannelsFrom(const lua::Value& list) {
  std::vector<AmbientChannel> out;
  if (!list.isTable()) return out;
  for (const lua::Value& entry : list.asTable().array) {
    if (!entry.isTable()) continue;
    AmbientChannel c;
    for (const lua::Value& clip : entry.asTable().array)
      if (clip.isString()) c.clips.push_back(clip.asString());
    if (const auto& v = entry.field("volume"); v.isNumber()) c.volume = v.asNumber();
    c.nodelay = entry.field("nodelay").truthy();
    if (const auto& v = entry.field("mindelay"); v.isNumber()) c.mindelay = static_cast<int>(v.asNumber());
    if (const auto& v = entry.field("maxdelay"); v.isNumber()) c.maxdelay = static_cast<int>(v.asNumber());
    out.push_back(std::move(c));
  }
  return out;
}

std::vector<AmbientChannel> rocketVolleyChannels() {
  AmbientChannel jet{{"resources/sound/Jet_Loop_1.L.wav"}};
  jet.nodelay = true;
  AmbientChannel chatter{
      {"resources/sound/Chatter_1.L.wav", "resources/sound/Chatter_2.L.wav", "resources/sound/Chatter_3.L.wav"}};
  chatter.volume = 0.1, chatter.mindelay = 50, chatter.maxdelay = 200;
  AmbientChannel beeps{
      {"resources/sound/Beeps_1.L.wav", "resources/sound/Beeps_3.L.wav", "resources/sound/Beeps_5.L.wav"}};
  beeps.mindelay = 100, beeps.maxdelay = 300;
  return {jet, chatter, beeps};
}

void AmbientSoundPlayer::drawCountdown(Channel& c) {
  // With 0 the next step counts down to -1, so a nodelay channel is looked at on each step and
  // restarts once its clip has ended.
  c.countdown = c.def.nodelay ? 0 : static_cast<long>(Random::instance().randomInt(c.def.mindelay, c.def.maxdelay));
}

void AmbientSoundPlayer::play() { machine_->goTo(playing_); }

void AmbientSoundPlayer::stop() { stopRequested_ = true; }

void AmbientSoundPlayer::setVolume(double volume, std::optional<int> channel) {
  for (std::size_t i = 0; i < channels_.size(); ++i) {
    // Channel 2 selects index 1; a number outside the list matches nothing.
    if (channel && static_cast<std::size_t>(*channel) != i + 1) continue;
    // Stored as well as applied, because step() sets the voice from def again at each clip start.
    channels_[i].def.volume = volume;
    channels_[i].voice->setVolume(volume);
  }
}

void AmbientSoundPlayer::step() {
  for (Channel& c : channels_) {
    // A countdown of 3 passes two steps and acts on the third.
    if (--c.countdown > 0) continue;
    if (!c.voice->isPlaying() && !c.sounds.empty()) {
      const auto pick = c.sounds.size() > 1 ? static_cast<std::size_t>(Random::instance().randomInt(
                                                  0, static_cast<std::int64_t>(c.sounds.size()) - 1))
                                            : 0;
      c.voice->play(c.sounds[pick]);
      c.voice->setVolume(c.def.volume);
    }
    // Drawn even if the old clip still sounds: a busy channel gives up this turn and waits out a
    // new pause.
    drawCountdown(c);
  }
}

void AmbientSoundPlayer::endLoop() {
  for (Channel& c : channels_) c.voice->stop();
  stopRequested_ = false;
}

std::shared_ptr<AmbientSoundPlayer> loadAmbientSound(Environment& env, const std::vector<AmbientChannel>& channels) {
  env.beginRig();
  return buildAmbientSound(env, channels);
}

std::shared_ptr<AmbientSoundPlayer> buildAmbientSound(Environment& env, const std::vector<AmbientChannel>& channels) {
  auto player = std::make_shared<AmbientSoundPlayer>();
  for (const AmbientChannel& def : channels) {
    AmbientSoundPlayer::Channel c;
    c.def = def;
    c.voice = makeSoundVoice(env);
    for (const std::string& path : def.clips) {
      auto s = makeSound(env, path);
      c.sounds.push_back(std::move(s));
    }
    player->channels_.push_back(std::move(c));
  }
  player->machine_ = makeStateMachine(env);
  player->playing_ = player->machine_->newState();
  // The loop holds the player weakly: the scene's clean-up ends the machine's threads.
  player->playing_->script([weak = std::weak_ptr<AmbientSoundPlayer>(player)]() -> eng::Task<> {
    // The weak pointer is a parameter so that it lives in the coroutine's own frame across the
    // waits.
    return [](std::weak_ptr<AmbientSoundPlayer> w) -> eng::Task<> {
      if (auto p = w.lock())
        for (auto& c : p->channels_) p->drawCountdown(c);
      for (;;) {
        {
          // Locked in a block of its own, so the suspended loop does not keep the player alive.
          auto p = w.lock();
          if (!p || p->stopRequested_) break;
        }
        co_await eng::nextFrame();
        auto p = w.lock();
        if (!p) co_return;
        p->step();
      }
      if (auto p = w.lock()) p->endLoop();
    }(weak);
  });
  return player;
}

namespace {

// loadRig("sound-ambient", channels): the player as a handle.
const bool registered = [] {
  Registry::instance().addRig("sound-ambient", [](Environment& env, const Args& args) -> Results {
    const auto channels = ambientChannelsFrom(args.empty() ? lua::Value() : args[0]);
    return {lua::Handle::of(kAmbientSoundHandle, buildAmbientSound(env, channels))};
  });
  return true;
}();

}  // namespace
}  // namespace game
