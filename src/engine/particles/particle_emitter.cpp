#include "engine/particles/particle_emitter.hpp"

#include <cmath>

namespace eng {

void ParticleEmitter::start() {
  if (!isRunning()) firstDue_ = true;
  ParticleEmitterBase::start();
}

void ParticleEmitter::step(double dt) {
  if (!isRunning()) return;
  if (interval_ <= 0) {
    // No interval: one emission every step, the shortest the engine can go.
    surge(emitMin_);
    return;
  }
  if (firstDue_) {
    // The first emission comes with the first step; the interval counts from it.
    firstDue_ = false;
    elapsed_ = interval_;
  } else {
    elapsed_ += dt;
  }
  // A very long step emits at most one pool's worth of rounds rather than looping for ever.
  int rounds = 0;
  while (elapsed_ >= interval_ - 1e-9 && rounds < 4096) {
    elapsed_ -= interval_;
    ++rounds;
    const int n =
        emitMax_ > emitMin_ ? emitMin_ + static_cast<int>(std::floor((emitMax_ - emitMin_ + 1) * uniform())) : emitMin_;
    surge(n);
  }
}

}  // namespace eng
