#pragma once
// A sound's volume moving to a target over simulated time: the action that seekVolume returns, so a
// thread can wait for it (waitFor) and a later cue can stop it.
#include <functional>

#include "engine/task.hpp"

namespace eng {

class Sound;

// The shape of a fade: maps progress 0..1 to 0..1. Empty means linear. The game passes the anim
// module's eases here.
using FadeCurve = std::function<double(double)>;

class VolumeFade : public Waitable {
 public:
  VolumeFade(Sound* sound, double from, double to, double seconds, FadeCurve curve);
  bool isBusy() const override { return busy_; }
  // Ends the fade where it is; the volume keeps its current value.
  void stop();
  // Moves the fade on by dt seconds and sets the sound's volume (the mixer calls it once per step).
  void advance(double dt);

 private:
  friend class Sound;
  Sound* sound_;
  double from_, to_, seconds_, elapsed_ = 0;
  FadeCurve curve_;
  bool busy_ = true;
};

}  // namespace eng
