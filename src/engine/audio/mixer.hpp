#pragma once
// The sound mixer on SDL2_mixer: the device opened at 22050 Hz with a 2048-frame buffer, the master
// volume, and the step hook that moves volume fades (Actions phase, simulated time).
//
// Without a sound device (or with SDL_AUDIODRIVER=dummy failing) the mixer logs that once and stays
// closed: every sound is then silent, while fades still run so that waits on them end as usual.
// The mixer makes itself the engine's Mixer service while it lives. Sounds may outlive it; they then
// play nothing.
#include <memory>

#include "engine/engine.hpp"

namespace eng {

namespace detail {
struct MixerCore;
}

class Mixer {
 public:
  static constexpr int kFrequency = 22050;
  static constexpr int kBufferFrames = 2048;

  explicit Mixer(Engine& engine);
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  bool isOpen() const;

  // 0 mutes everything, 1 is full volume; multiplies every sound's own volume.
  void setMasterVolume(double volume);
  double masterVolume() const { return master_; }

  const std::shared_ptr<detail::MixerCore>& core() const { return core_; }

 private:
  void advanceFades(double dt);

  Engine& engine_;
  Engine::HookId hook_ = 0;
  std::shared_ptr<detail::MixerCore> core_;
  double master_ = 1.0;
};

}  // namespace eng
