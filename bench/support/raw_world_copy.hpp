#pragma once
// A bare physics-engine world holding a copy of a world's bodies and fixtures as they are now
// (types, places, velocities, awake flags, shapes and their materials and filters), stepped with the
// world's gravity and iterations but with no contact handlers, deferred changes or node updates:
// the baseline a benchmark measures a whole game frame against.
#include <memory>
#include <vector>

class b2World;

namespace eng {

class PhysicsWorld;

class RawWorldCopy {
 public:
  explicit RawWorldCopy(PhysicsWorld& from);
  ~RawWorldCopy();
  RawWorldCopy(const RawWorldCopy&) = delete;
  RawWorldCopy& operator=(const RawWorldCopy&) = delete;

  void step(double dt);
  int bodyCount() const;
  // Bodies that are awake now.
  int awakeCount() const;
  void wakeAll();
  // Wakes every body of a game world (so both worlds step the same awake bodies).
  static void wakeAll(PhysicsWorld& world);
  // Bodies of a game world that are awake now.
  static int awakeCount(PhysicsWorld& world);

 private:
  std::unique_ptr<b2World> world_;
  int velocityIterations_, positionIterations_;
};

// The median of per-step ratios of a game step over the bare step timed beside it: a load that hits
// the machine for a while hits both steps, so the median stays put where the ratio of sums swings.
double medianOf(std::vector<double> ratios);

}  // namespace eng
