#pragma once
// One sound of the mixer: a file loaded into memory, played on a free channel.
//
// Long files (music, crowd clips) are "streamed" in the game's words, and several of them sound at
// once (level music with cue sounds and voice lines). SDL_mixer streams only one file at a time, so
// every sound is decoded whole into memory; the streamed mode is accepted and kept, and changes
// nothing about how the sound plays.
//
// A file that is missing or cannot be decoded is logged with its path; the sound then plays as
// nothing. With the mixer closed (no device) every operation is silent.
//
//   play()        starts from the beginning (restarting a sound that plays); resumes a paused one
//   stop()        ends playback
//   pause()       holds playback where it is; play() resumes it
//   setLooping()  repeats without end from the next play() on
//   setVolume()   0..1, at once, also on the sound that plays
//   seekVolume()  fades to a volume over simulated seconds; returns the fade, which a thread can
//                 wait on and a caller can stop. A new fade replaces the running one (which ends).
//   isPlaying()   sounding now (not while paused)
#include <memory>
#include <string>

#include "engine/audio/volume_fade.hpp"

struct Mix_Chunk;

namespace eng {

class Mixer;
namespace detail {
struct MixerCore;
}

class Sound {
 public:
  enum class LoadMode { Whole, Streamed };

  explicit Sound(Mixer& mixer);
  ~Sound();
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  // Replaces what the sound held; false (and a log line) when the file cannot be loaded.
  bool load(const std::string& path, LoadMode mode = LoadMode::Whole);
  bool isLoaded() const { return chunk_ != nullptr; }
  const std::string& path() const { return path_; }
  LoadMode loadMode() const { return mode_; }

  void play();
  void stop();
  void pause();
  bool isPlaying() const;
  bool isPaused() const { return paused_ && owns(); }

  void setLooping(bool looping) { looping_ = looping; }
  bool isLooping() const { return looping_; }

  void setVolume(double volume);
  double volume() const { return volume_; }
  std::shared_ptr<VolumeFade> seekVolume(double volume, double seconds, FadeCurve curve = {});

 private:
  friend class VolumeFade;
  void applyVolume(double volume);  // the volume without touching the running fade
  bool owns() const;                // the channel is still this sound's
  void release();

  std::shared_ptr<detail::MixerCore> core_;
  Mix_Chunk* chunk_ = nullptr;
  std::string path_;
  LoadMode mode_ = LoadMode::Whole;
  int channel_ = -1;
  bool paused_ = false;
  bool looping_ = false;
  double volume_ = 1.0;
  std::shared_ptr<VolumeFade> fade_;
};

}  // namespace eng
