#pragma once
// The ambient sound player (`sound-ambient`): background sounds on independent channels. Each
// channel plays one of its clips now and then, after a random pause counted in update steps, or
// back to back; a channel never overlaps its own clips.
//
// The playing loop, each step and each channel in list order: the countdown falls by one; at 0 or
// below, a clip starts on the channel's voice unless it still sounds, and a new countdown is drawn
// (0 with nodelay, else a whole number from mindelay to maxdelay). stop() is honoured at the next
// step, after that step's pass: then every voice stops and the request is cleared.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "code/kinds/state_fwd.hpp"
#include "lua/value.hpp"

namespace game {

class Environment;
class Sound;
class SoundVoice;

struct AmbientChannel {
  std::vector<std::string> clips;  // paths, at least one
  double volume = 0.1;
  bool nodelay = false;
  int mindelay = 300;   // update steps
  int maxdelay = 1500;  // update steps
};

// A channel list of content (the `ambientSounds` of a background or world definition): each entry
// a table with its clip paths as the list part and optional volume, nodelay, mindelay, maxdelay.
std::vector<AmbientChannel> ambientChannelsFrom(const lua::Value& list);

class AmbientSoundPlayer : public std::enable_shared_from_this<AmbientSoundPlayer> {
 public:
  // Starts a fresh playing loop with new countdowns (ending one that runs); clips that sound play on.
  void play();
  // Asks the loop to end at its next step.
  void stop();
  // The volume of one channel (1-based) or, without one, of every channel, applied at once.
  void setVolume(double volume, std::optional<int> channel = std::nullopt);

  struct Channel {
    AmbientChannel def;
    std::shared_ptr<SoundVoice> voice;
    std::vector<std::shared_ptr<Sound>> sounds;
    long countdown = 0;
  };
  const std::vector<Channel>& channels() const { return channels_; }
  bool stopRequested() const { return stopRequested_; }

 private:
  friend std::shared_ptr<AmbientSoundPlayer> buildAmbientSound(Environment&, const std::vector<AmbientChannel>&);
  void drawCountdown(Channel& c);
  void step();
  void endLoop();

  std::vector<Channel> channels_;
  std::shared_ptr<StateMachine> machine_;
  std::shared_ptr<State> playing_;
  bool stopRequested_ = false;
};

// Builds the player in a new rig container: a voice and the loaded clips per channel, and the
// state machine of the playing loop. Nothing plays until play().
std::shared_ptr<AmbientSoundPlayer> loadAmbientSound(Environment& env, const std::vector<AmbientChannel>& channels);
// The same in the current container (the registry's adapter, which has made the rig container).
std::shared_ptr<AmbientSoundPlayer> buildAmbientSound(Environment& env, const std::vector<AmbientChannel>& channels);

// The rocket-volley cheat's player: the jet, the chatter and the beeps.
std::vector<AmbientChannel> rocketVolleyChannels();

inline constexpr const char* kAmbientSoundHandle = "AmbientSound";

}  // namespace game
