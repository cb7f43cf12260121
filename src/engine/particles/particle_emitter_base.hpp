#pragma once
// What both emitters share: a transform that can follow a parent, the system it feeds, a
// direction range in degrees (from +x towards +y, in world terms: it does not turn with a rotating
// parent), a speed range and a radius (particles start uniformly over the disc around the emitter).
// Emitters start stopped.
#include <functional>
#include <memory>

#include "engine/transform.hpp"

namespace eng {

class ParticleSystem;

class ParticleEmitterBase : public Transform {
 public:
  using Random = std::function<double()>;

  void setSystem(std::shared_ptr<ParticleSystem> s) { system_ = std::move(s); }
  const std::shared_ptr<ParticleSystem>& system() const { return system_; }
  void setAngle(double minDegrees, double maxDegrees) { angleMin_ = minDegrees, angleMax_ = maxDegrees; }
  void setMagnitude(double speed) { magMin_ = magMax_ = speed; }
  void setMagnitude(double minSpeed, double maxSpeed) { magMin_ = minSpeed, magMax_ = maxSpeed; }
  void setRadius(double r) { radius_ = r; }

  virtual void start() { running_ = true; }
  virtual void stop() { running_ = false; }
  bool isRunning() const { return running_; }

  // A burst of n particles at the emitter's place, with its angle, magnitude and radius.
  void surge(int n);

  virtual void step(double dt) = 0;

  void setRandom(Random r) { random_ = std::move(r); }

 protected:
  // One particle from the world point (x, y).
  void emitAt(double x, double y);
  double uniform() const;

 private:
  std::shared_ptr<ParticleSystem> system_;
  double angleMin_ = 0, angleMax_ = 0, magMin_ = 0, magMax_ = 0, radius_ = 0;
  bool running_ = false;
  Random random_;
};

}  // namespace eng
