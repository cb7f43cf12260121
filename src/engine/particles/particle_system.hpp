#pragma once
// A particle system: a prop that simulates a fixed pool of particles and draws one sprite per
// particle per step with its deck. Pools never grow: a burst into a full system adds as many
// particles as there are free slots, and emissions allocate nothing.
//
// Particles live in the system's model space (its own transform; identity puts them in the layer's
// units). A started system is advanced by step(dt), which the ParticleDriver calls once per
// simulation step: forces change velocities, velocities move the particles, ages advance (never
// past the lifetime), the state's render script runs (drawing the particle's sprite), and a
// particle whose lifetime is over passes into the next state or dies.
//
// Sprites are drawn with the system's blend mode (normal, premultiplied): opacity o and glow g
// give the vertex colour (r*o, g*o, b*o, o*(1-g)), so glow 1 adds light and glow 0 covers.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/prop.hpp"
#include "engine/particles/particle.hpp"
#include "engine/particles/particle_state.hpp"

namespace eng {

class ParticleSystem : public Prop {
 public:
  using Random = std::function<double()>;  // uniform in [0, 1)

  ParticleSystem();

  // Fixes the capacity: at most `particles` alive, each with `registers` values. Drops any live ones.
  void reserve(std::size_t particles, std::size_t registers);
  std::size_t capacity() const { return capacity_; }
  std::size_t registersPerParticle() const { return regsPer_; }

  // The states; new particles enter the first one added (or the one set with setFirstState).
  void addState(std::shared_ptr<ParticleState> s);
  void setFirstState(std::shared_ptr<ParticleState> s) { first_ = std::move(s); }
  const std::shared_ptr<ParticleState>& firstState() const { return first_; }

  void start() { running_ = true; }
  void stop() { running_ = false; }
  bool isRunning() const { return running_; }

  // Adds up to n particles at (x, y) in the system's model space with velocity (vx, vy), each
  // entering the first state in turn; returns how many were added.
  std::size_t surge(std::size_t n, double x, double y, double vx = 0, double vy = 0);
  // Removes every particle.
  void clearParticles();
  std::size_t liveCount() const { return live_.size(); }
  // Register uses beyond the reserved count, over every slot (0 for scripts that fit).
  std::size_t registerOverflows() const;
  // The sprites of the last step, in particle order.
  const std::vector<ParticleSprite>& sprites() const { return sprites_; }

  // One simulation step of dt seconds (nothing while stopped).
  void step(double dt);

  void setRandom(Random r) { random_ = std::move(r); }
  double uniform() const { return random_(); }

  // A state script that throws stops the system and drops its particles; the handler gets the
  // exception's message (without one, the failure is only logged).
  using ErrorHandler = std::function<void(const std::string& what)>;
  void setScriptErrorHandler(ErrorHandler h) { onError_ = std::move(h); }

  void draw(DrawContext& dc) const override;
  void addCover(DrawContext&, CoverMask&) const override {}
  std::optional<Rect> getBounds() const override;

  // Called by a particle's sprite(); adds one sprite for this step.
  ParticleSprite& addSprite(const Particle& p, double picture);

 private:
  struct Slot {
    Particle p;
    ParticleState* state = nullptr;
  };
  void enter(Slot& s, ParticleState* state);
  void fail(const char* what);
  void advance(double dt);
  std::size_t capacity_ = 0, regsPer_ = 0;
  std::vector<Slot> slots_;
  std::vector<double> registers_;
  std::vector<std::size_t> live_;  // slot numbers in order of birth
  std::vector<std::size_t> free_;
  std::vector<ParticleSprite> sprites_;
  std::vector<std::shared_ptr<ParticleState>> states_;
  std::shared_ptr<ParticleState> first_;
  bool running_ = false;
  Random random_;
  ErrorHandler onError_;
};

}  // namespace eng
