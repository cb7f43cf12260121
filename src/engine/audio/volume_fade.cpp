#include "engine/audio/volume_fade.hpp"

#include <algorithm>

#include "engine/audio/sound.hpp"

namespace eng {

VolumeFade::VolumeFade(Sound* sound, double from, double to, double seconds, FadeCurve curve)
    : sound_(sound), from_(from), to_(to), seconds_(seconds), curve_(std::move(curve)) {}

void VolumeFade::stop() {
  busy_ = false;
  sound_ = nullptr;
}

void VolumeFade::advance(double dt) {
  if (!busy_) return;
  elapsed_ += dt;
  // A little slack so that a fade of n steps ends on step n despite rounding in the sum of steps.
  const double t = elapsed_ >= seconds_ - 1e-9 ? 1.0 : std::clamp(elapsed_ / seconds_, 0.0, 1.0);
  const double shaped = t >= 1.0 ? 1.0 : (curve_ ? curve_(t) : t);
  Sound* s = sound_;
  if (t >= 1.0) stop();
  if (s) s->applyVolume(from_ + (to_ - from_) * shaped);
}

}  // namespace eng
