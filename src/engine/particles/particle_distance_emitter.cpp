#include "engine/particles/particle_distance_emitter.hpp"

#include <cmath>

namespace eng {

void ParticleDistanceEmitter::step(double) {
  if (!isRunning()) return;
  const Vec2 now = getWorldLoc();
  if (!last_ || distance_ <= 0) {
    last_ = now;
    return;
  }
  const Vec2 from = *last_;
  const double dx = now.x - from.x, dy = now.y - from.y;
  const double len = std::hypot(dx, dy);
  // Emission points lie every `distance` along the segment, counting what was left from before.
  double along = distance_ - travelled_;
  int emitted = 0;
  while (along <= len + 1e-9 && emitted < 4096) {
    const double f = len > 0 ? along / len : 0;
    emitAt(from.x + dx * f, from.y + dy * f);
    along += distance_;
    ++emitted;
  }
  travelled_ = len - (along - distance_);
  last_ = now;
}

}  // namespace eng
