#pragma once
// SDL_mixer, opened when the mixer first opens a sound device rather than linked: Debian's build
// brings some forty libraries of its own (a MIDI synthesiser with GLib, PulseAudio and JACK,
// tracker, FLAC, MP3 and Opus decoders), whose loading, symbol binding and start-up tables would
// otherwise be paid by every start, including every headless run, which opens no device. Private
// to src/engine/audio.
#include <SDL_mixer.h>

#include <string>

namespace eng::detail {

// The SDL_mixer calls the mixer and its sounds make.
struct MixerLibrary {
  decltype(&Mix_Init) init;
  decltype(&Mix_Quit) quit;
  decltype(&Mix_OpenAudio) openAudio;
  decltype(&Mix_CloseAudio) closeAudio;
  decltype(&Mix_AllocateChannels) allocateChannels;
  decltype(&Mix_MasterVolume) masterVolume;
  decltype(&Mix_LoadWAV) loadWAV;
  decltype(&Mix_FreeChunk) freeChunk;
  decltype(&Mix_PlayChannel) playChannel;
  decltype(&Mix_Volume) volume;
  decltype(&Mix_Pause) pause;
  decltype(&Mix_Resume) resume;
  decltype(&Mix_Playing) playing;
  decltype(&Mix_HaltChannel) haltChannel;
  decltype(&Mix_HaltMusic) haltMusic;
};

// The library, opened once on the first call; nullptr when it cannot be opened or lacks a call,
// with why in `error`.
const MixerLibrary* mixerLibrary(std::string* error = nullptr);

}  // namespace eng::detail
