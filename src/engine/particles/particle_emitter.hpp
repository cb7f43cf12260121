#pragma once
// A timed emitter: while it runs, every `interval` seconds it emits a number of particles drawn
// from the emission range (1 by default). The first emission comes on the first step after
// start; time left over from one step carries into the next. An interval of 0 or less emits once
// per step.
#include "engine/particles/particle_emitter_base.hpp"

namespace eng {

class ParticleEmitter : public ParticleEmitterBase {
 public:
  void setFrequency(double intervalSeconds) { interval_ = intervalSeconds; }
  double frequency() const { return interval_; }
  void setEmission(int minCount, int maxCount) { emitMin_ = minCount, emitMax_ = maxCount; }

  void start() override;
  void step(double dt) override;

 private:
  double interval_ = 1;
  int emitMin_ = 1, emitMax_ = 1;
  double elapsed_ = 0;
  bool firstDue_ = false;
};

}  // namespace eng
