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

  // Without openDevice the mixer stays closed on purpose (nothing is logged).
  explicit Mixer(Engine& engine, bool openDevice = true);
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  bool isOpen() const;

  // For the end of the process only: stops every sound, pauses the device and leaves it to the
  // system instead of closing it, since closing waits for the device to drain its buffers (two
  // buffers of 2048 frames and more, a quarter of a second). Nothing plays afterwards, and the
  // mixer's destruction closes nothing. A process that opens audio again must not call it.
  void closeWithoutDraining();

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
