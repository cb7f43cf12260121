#pragma once
// A distance emitter: while it runs, it emits one particle each time it has travelled `distance`
// world units since its last emission, placed along the path it moved. reset() forgets the way
// travelled and where it was, so after a stop, a move and a start it does not fill the gap.
#include <optional>

#include "engine/particles/particle_emitter_base.hpp"

namespace eng {

class ParticleDistanceEmitter : public ParticleEmitterBase {
 public:
  void setDistance(double units) { distance_ = units; }
  double distance() const { return distance_; }
  void reset() { last_.reset(), travelled_ = 0; }

  void step(double dt) override;

 private:
  double distance_ = 8;
  std::optional<Vec2> last_;
  double travelled_ = 0;
};

}  // namespace eng
