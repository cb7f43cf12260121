#pragma once
// Sound and SoundVoice elements. With ENABLE_SOUND on a Sound is an engine sound; with it off it is
// a silent record whose operations do nothing (isPlaying gives no value). A SoundVoice is a channel
// that plays at most one of its sounds at a time.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "code/elements/element.hpp"
#include "engine/anim/ease.hpp"
#include "engine/audio/sound.hpp"

namespace game {

class Environment;

class Sound : public Element {
 public:
  // engine null: sound off.
  explicit Sound(eng::Mixer* mixer);

  // A name ending in "mp3" loads the file of the same name ending in "ogg".
  void load(const std::string& file, bool whole = true);
  // Loads one of the files, chosen uniformly at random.
  void loadRandom(const std::vector<std::string>& files);
  // Restarts a sound that is playing.
  void play();
  void stop();
  void pause();
  void setVolume(double v);
  void setLooping(bool on);
  std::shared_ptr<eng::VolumeFade> seekVolume(double v, double seconds, eng::Ease ease = eng::kDefaultEase);
  std::optional<bool> isPlaying() const;
  // The sound's own volume (fades included); no value with sound off.
  std::optional<double> volume() const;
  bool soundOn() const { return engine_ != nullptr; }

 private:
  std::unique_ptr<eng::Sound> engine_;
};

class SoundVoice : public Element {
 public:
  SoundVoice();
  void play(const std::shared_ptr<Sound>& s);
  void stop();
  void setVolume(double v);
  bool isPlaying() const;

 private:
  std::shared_ptr<Sound> current_;
};

std::shared_ptr<Sound> makeSound(Environment& env);
// A sound that has loaded its file (see Sound::load).
std::shared_ptr<Sound> makeSound(Environment& env, const std::string& file, bool whole = true);
std::shared_ptr<SoundVoice> makeSoundVoice(Environment& env);

// Drops a sound made for one event from its container once it has stopped playing (on the next
// frame with sound off), so that it does not stay until the scene ends; it is not cut short.
void releaseWhenQuiet(Environment& env, std::shared_ptr<Sound> sound);

}  // namespace game
