/*
 * Plays one decoded chunk on channels shared with the other sounds. The core's channelOwner table
 * says whose a channel is, and channel_ is just this sound's last claim: once another sound takes
 * the channel, owns() turns false here, so later volume, pause and stop calls leave the newcomer
 * alone. play() does nothing until a load has succeeded with the mixer open.
 */
#include "engine/audio/sound.hpp"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_messages.hpp"
#include "engine/audio/internal/mixer_core.hpp"
#include "engine/audio/internal/mixer_library.hpp"
#include "engine/audio/mixer.hpp"
#include "engine/io/files.hpp"
#include "engine/log.hpp"

namespace eng {
namespace {
// Rounds to the nearest of SDL_mixer's 0..128 steps: 0.3 gives 38.4 and so 38.
int mixVolume(double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * MIX_MAX_VOLUME)); }
}  // namespace

Sound::Sound(Mixer& mixer) : core_(mixer.core()) {}

Sound::~Sound() {
  // The fade points back at this sound and may outlive it in a caller's hands; stopping it clears
  // that pointer.
  if (fade_) fade_->stop();
  release();
}

void Sound::release() {
  stop();
  if (chunk_) core_->mix->freeChunk(chunk_);  // safe after the device closed too
  chunk_ = nullptr;
}

bool Sound::load(const std::string& path, LoadMode mode) {
  release();
  path_ = path;
  mode_ = mode;
  if (!fileExists(path)) {
    logLine(audio_text::cannotLoad(path, "no such file"));
    return false;
  }
  if (!core_->open) return false;  // silent: the missing device was logged once
  chunk_ = core_->mix->loadWAV(path.c_str());
  if (!chunk_) {
    logLine(audio_text::cannotLoad(path, Mix_GetError()));
    return false;
  }
  return true;
}

bool Sound::owns() const {
  // The sign test must come before the cast, which would turn -1 into a huge index.
  return core_->open && channel_ >= 0 && static_cast<std::size_t>(channel_) < core_->channelOwner.size() &&
         core_->channelOwner[static_cast<std::size_t>(channel_)] == this;
}

// A sound that ran out still owns its channel, so the mixer is asked too; it counts paused
// channels as playing, hence the separate flag.
bool Sound::isPlaying() const { return owns() && !paused_ && core_->mix->playing(channel_) != 0; }

void Sound::play() {
  if (!core_->open || !chunk_) return;
  if (owns() && paused_) {
    core_->mix->resume(channel_);
    paused_ = false;
    return;
  }
  // Gives up the old channel first, otherwise a restart would leave the earlier playback running
  // with no owner.
  stop();
  int ch = core_->mix->playChannel(-1, chunk_, looping_ ? -1 : 0);
  if (ch < 0) {  // every channel busy: make more
    // Asking for -1 channels just returns the count, so 8 busy channels become 16 and the table
    // grows with them.
    const int n = core_->mix->allocateChannels(-1);
    core_->channelOwner.resize(static_cast<std::size_t>(core_->mix->allocateChannels(n * 2)), nullptr);
    ch = core_->mix->playChannel(-1, chunk_, looping_ ? -1 : 0);
  }
  if (ch < 0) return;
  // A channel keeps the volume of whatever played on it before, so it is set at each start.
  core_->mix->volume(ch, mixVolume(volume_));
  channel_ = ch;
  paused_ = false;
  core_->channelOwner[static_cast<std::size_t>(ch)] = this;
}

void Sound::stop() {
  if (owns()) {
    core_->mix->haltChannel(channel_);
    core_->channelOwner[static_cast<std::size_t>(channel_)] = nullptr;
  }
  channel_ = -1;
  paused_ = false;
}

void Sound::pause() {
  if (!isPlaying()) return;
  core_->mix->pause(channel_);
  paused_ = true;
}

void Sound::applyVolume(double volume) {
  volume_ = std::clamp(volume, 0.0, 1.0);
  if (owns()) core_->mix->volume(channel_, mixVolume(volume_));
}

void Sound::setVolume(double volume) { applyVolume(volume); }

std::shared_ptr<VolumeFade> Sound::seekVolume(double volume, double seconds, FadeCurve curve) {
  // Two running fades would both write the volume at each step.
  if (fade_) fade_->stop();
  fade_ = std::make_shared<VolumeFade>(this, volume_, std::clamp(volume, 0.0, 1.0), seconds, std::move(curve));
  if (seconds <= 0 || !core_->fading) {
    // Without fading, passing the full length reaches the end in one call, so the target volume is
    // set right here.
    fade_->advance(seconds);  // at once: already finished
  } else {
    core_->fades.push_back(fade_);
  }
  return fade_;
}

}  // namespace eng
