#pragma once
// State the mixer shares with its sounds and fades, so that a sound that outlives the mixer stays
// harmless (it then plays nothing). Private to src/engine/audio.
#include <memory>
#include <vector>

namespace eng {
class Sound;
class VolumeFade;
}  // namespace eng

namespace eng::detail {

struct MixerLibrary;

struct MixerCore {
  bool open = false;                               // the device is open: sounds can load and play
  const MixerLibrary* mix = nullptr;               // SDL_mixer's calls, set once a device opened
  bool fading = true;                              // the mixer lives and moves fades each step
  std::vector<const Sound*> channelOwner;          // the sound that last started on each channel
  std::vector<std::shared_ptr<VolumeFade>> fades;  // running fades, advanced once per step
};

}  // namespace eng::detail
