/*
 * Resolves the SDL2_mixer functions at run time and hands them out as a table of calls. open()
 * looks up each function by name and carries the loader's error text along with the table;
 * mixerLibrary() passes both on to the caller.
 */
#include "engine/audio/internal/mixer_library.hpp"

#include "engine/io/runtime_library.hpp"

namespace eng::detail {
namespace {

BoundCalls<MixerLibrary> open() {
  BoundCalls<MixerLibrary> o;
  // The soname every SDL_mixer 2.x carries; the calls below are all in 2.6 and later.
  RuntimeLibrary lib("libSDL2_mixer-2.0.so.0", "SDL_mixer");
  MixerLibrary& m = o.calls;
  lib.bind(m.init, "Mix_Init");
  lib.bind(m.quit, "Mix_Quit");
  lib.bind(m.openAudio, "Mix_OpenAudio");
  lib.bind(m.closeAudio, "Mix_CloseAudio");
  lib.bind(m.allocateChannels, "Mix_AllocateChannels");
  lib.bind(m.masterVolume, "Mix_MasterVolume");
  lib.bind(m.loadWAV, "Mix_LoadWAV");
  lib.bind(m.freeChunk, "Mix_FreeChunk");
  lib.bind(m.playChannel, "Mix_PlayChannel");
  lib.bind(m.volume, "Mix_Volume");
  lib.bind(m.pause, "Mix_Pause");
  lib.bind(m.resume, "Mix_Resume");
  lib.bind(m.playing, "Mix_Playing");
  lib.bind(m.haltChannel, "Mix_HaltChannel");
  lib.bind(m.haltMusic, "Mix_HaltMusic");
  o.error = lib.error();
  return o;
}

}  // namespace

const MixerLibrary* mixerLibrary(std::string* error) {
  // Opened once, at the first call: later calls get the same table or the same error, so a library
  // installed meanwhile is not noticed.
  static const BoundCalls<MixerLibrary> opened = open();
  return opened.get(error);
}

}  // namespace eng::detail
