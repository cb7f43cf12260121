/*
 * Opens the sound device if asked and possible, and keeps its state in a core object shared with
 * sounds and fades. The constructor registers the service and the step hook whether or not the
 * device opened, so fades advance even in silence. Shutting down marks the core closed, which is
 * how holders that outlive the mixer can tell that nothing may play.
 */
#include "engine/audio/mixer.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_messages.hpp"
#include "engine/audio/internal/mixer_core.hpp"
#include "engine/audio/internal/mixer_library.hpp"
#include "engine/audio/volume_fade.hpp"
#include "engine/log.hpp"

namespace eng {
namespace {
constexpr int kStartChannels = 16;
}

Mixer::Mixer(Engine& engine, bool openDevice) : engine_(engine), core_(std::make_shared<detail::MixerCore>()) {
  std::string noLibrary;
  const detail::MixerLibrary* mix = nullptr;
  if (!openDevice) {
  } else if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    logLine(audio_text::noDevice(SDL_GetError()));
  } else if (mix = detail::mixerLibrary(&noLibrary); !mix) {
    logLine(audio_text::noDevice(noLibrary));
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  } else {
    mix->init(MIX_INIT_OGG);
    if (mix->openAudio(kFrequency, AUDIO_S16SYS, 2, kBufferFrames) != 0) {
      // The text is read before the clean-up calls below, which could replace SDL's last error.
      logLine(audio_text::noDevice(Mix_GetError()));
      mix->quit();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    } else {
      core_->open = true;
      core_->mix = mix;
      // Sized by the number of channels actually granted, so a channel number can index the list
      // directly.
      core_->channelOwner.assign(static_cast<std::size_t>(mix->allocateChannels(kStartChannels)), nullptr);
      mix->masterVolume(MIX_MAX_VOLUME);
    }
  }
  engine_.setService<Mixer>(this);
  hook_ = engine_.addHook(Phase::Actions, [this](double dt) { advanceFades(dt); });
}

Mixer::~Mixer() {
  engine_.removeHook(hook_);
  if (engine_.service<Mixer>() == this) engine_.setService<Mixer>(nullptr);
  // Set before the fades are stopped, so that code run by a stop already sees that the mixer no
  // longer moves fades.
  core_->fading = false;
  for (auto& f : core_->fades) f->stop();
  core_->fades.clear();
  if (core_->open) {
    // Channel -1 means all channels; they are halted before the device closes.
    core_->mix->haltChannel(-1);
    core_->open = false;
    std::fill(core_->channelOwner.begin(), core_->channelOwner.end(), nullptr);
    core_->mix->closeAudio();
    core_->mix->quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void Mixer::closeWithoutDraining() {
  if (!core_->open) return;
  core_->mix->haltChannel(-1);
  core_->mix->haltMusic();
  // Paused, the device's thread no longer calls the mixer: it only waits for the process to end.
  SDL_PauseAudio(1);
  // Marking the core closed makes the destructor skip closeAudio and its wait. Fades are left
  // alone and go on advancing through the hook.
  core_->open = false;
  std::fill(core_->channelOwner.begin(), core_->channelOwner.end(), nullptr);
}

bool Mixer::isOpen() const { return core_->open; }

void Mixer::setMasterVolume(double volume) {
  master_ = std::clamp(volume, 0.0, 1.0);
  // Scales to SDL_mixer's integer range of 0 to 128, so 0.5 becomes 64. While closed, only the
  // stored value changes.
  if (core_->open) core_->mix->masterVolume(static_cast<int>(std::lround(master_ * MIX_MAX_VOLUME)));
}

void Mixer::advanceFades(double dt) {
  auto fades = core_->fades;  // copy: a fade's sound may start another fade
  for (auto& f : fades) f->advance(dt);
  // Finished fades are dropped from the shared list after the pass, so one added during it stays
  // and first advances in the next step.
  std::erase_if(core_->fades, [](const auto& f) { return !f->isBusy(); });
}

}  // namespace eng
