/*
 * Runs a fixed pool of particles through a chain of states. surge() moves slots from free_ to
 * live_ and enters them in the first state; step() then moves each particle, runs its render
 * script, and passes it on or frees it when its lifetime ends. Scripts add to sprites_, which
 * draw() reads until the next step clears it. A script that throws stops the whole system.
 */
#include "engine/particles/particle_system.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>

#include "engine/gfx/deck.hpp"
#include "engine/gfx/internal/draw_context.hpp"
#include "engine/log.hpp"

namespace eng {

double Particle::direction() const { return std::atan2(vy, vx) * 180.0 / std::numbers::pi; }

double Particle::rand(double a, double b) const { return a + (b - a) * (system ? system->uniform() : 0.0); }

ParticleSprite& Particle::sprite(double picture) {
  static ParticleSprite dummy;
  if (!system) return dummy = ParticleSprite{};
  return system->addSprite(*this, picture);
}

ParticleSystem::ParticleSystem() {
  // Deterministic until the owner hands over the game's generator.
  auto state = std::make_shared<std::uint64_t>(0x9E3779B97F4A7C15ull);
  // Copies of this function share the state, so they continue one sequence instead of repeating
  // it.
  random_ = [state] {
    std::uint64_t& s = *state;
    s ^= s << 13, s ^= s >> 7, s ^= s << 17;
    // 53 bits fit a double exactly, so the result never rounds up to 1.
    return static_cast<double>(s >> 11) / 9007199254740992.0;
  };
}

void ParticleSystem::reserve(std::size_t particles, std::size_t registers) {
  capacity_ = particles;
  regsPer_ = registers;
  slots_.assign(particles, Slot{});
  registers_.assign(particles * registers, 0.0);
  live_.clear();
  live_.reserve(particles);
  free_.clear();
  // Pushed from high to low, so slot 0 is taken first.
  for (std::size_t i = particles; i-- > 0;) free_.push_back(i);
  sprites_.clear();
  sprites_.reserve(particles);
  for (std::size_t i = 0; i < particles; ++i) {
    // With 3 registers each, slot 2 starts at index 6. The pointers hold only while registers_ is
    // not resized.
    slots_[i].p.regs = registers ? registers_.data() + i * registers : nullptr;
    slots_[i].p.regCount = registers;
    slots_[i].p.system = this;
  }
}

void ParticleSystem::addState(std::shared_ptr<ParticleState> s) {
  if (!s) return;
  if (!first_) first_ = s;
  states_.push_back(std::move(s));
}

// Registers are left alone, which carries values between states. The init script runs last and so
// sees the drawn lifetime.
void ParticleSystem::enter(Slot& s, ParticleState* state) {
  s.state = state;
  s.p.age = 0;
  s.p.t = s.p.tPrev = 0;
  const double lo = state->lifetimeMin(), hi = state->lifetimeMax();
  s.p.lifetime = hi > lo ? lo + (hi - lo) * uniform() : lo;
  if (state->init()) state->init()(s.p);
}

// Returns fewer than n when the pool runs out, and 0 when an init script throws, since that clears
// every particle.
std::size_t ParticleSystem::surge(std::size_t n, double x, double y, double vx, double vy) {
  if (!first_) return 0;
  std::size_t added = 0;
  try {
    for (; added < n && !free_.empty(); ++added) {
      const std::size_t i = free_.back();
      free_.pop_back();
      Slot& s = slots_[i];
      s.p.x = x, s.p.y = y, s.p.vx = vx, s.p.vy = vy;
      // A reused slot still holds its last particle's values.
      std::fill_n(s.p.regs, regsPer_, 0.0);
      live_.push_back(i);
      enter(s, first_.get());
    }
  } catch (const std::exception& e) {
    fail(e.what());
    return 0;
  }
  return added;
}

void ParticleSystem::fail(const char* what) {
  // Done before onError_, so the handler finds a stopped, empty system.
  running_ = false;
  clearParticles();
  if (onError_)
    onError_(what);
  else
    logLine(std::string("particle system: state script failed: ") + what);
}

void ParticleSystem::clearParticles() {
  // Every slot is free again (rebuilt whole, so a step cut short by a failing script leaves no
  // slot listed twice).
  live_.clear();
  free_.clear();
  for (std::size_t i = capacity_; i-- > 0;) free_.push_back(i);
  sprites_.clear();
}

ParticleSprite& ParticleSystem::addSprite(const Particle& p, double picture) {
  if (sprites_.size() >= capacity_) {
    static ParticleSprite overflow;  // a second sprite for one particle beyond the pool
    return overflow = ParticleSprite{};
  }
  // The size check keeps this within the reserved space, so references already given to scripts
  // stay valid.
  ParticleSprite& s = sprites_.emplace_back();
  s.picture = picture;
  s.x = p.x, s.y = p.y;
  return s;
}

void ParticleSystem::step(double dt) {
  if (!running_) return;
  try {
    advance(dt);
  } catch (const std::exception& e) {
    fail(e.what());
  }
}

void ParticleSystem::advance(double dt) {
  sprites_.clear();
  std::size_t keep = 0;
  // The size is read anew each round: particles a script adds with surge() are advanced in this
  // step too.
  for (std::size_t k = 0; k < live_.size(); ++k) {
    const std::size_t i = live_[k];
    Slot& s = slots_[i];
    Particle& p = s.p;
    // Position uses the new velocity: from rest, a force of 10 with dt 0.1 gives speed 1 and a
    // move of 0.1.
    for (const auto& f : s.state->forces()) p.vx += f->x * dt, p.vy += f->y * dt;
    p.x += p.vx * dt;
    p.y += p.vy * dt;
    p.tPrev = p.t;
    // Capped so that the render script sees t reach exactly 1 before the state changes.
    p.age = std::min(p.age + dt, p.lifetime);
    if (p.lifetime - p.age < 1e-9) p.age = p.lifetime;  // steps of 1/60 s add up to 0.5 s, not just under
    p.t = p.lifetime > 0 ? p.age / p.lifetime : 1;
    if (s.state->render()) s.state->render()(p);
    bool alive = true;
    if (p.age >= p.lifetime) {
      // enter() restarts the age at 0, so time left over is dropped; the next state first renders
      // in the following step.
      if (ParticleState* next = s.state->next().get())
        enter(s, next);
      else
        alive = false;
    }
    // keep never passes k, so compacting in place overwrites only entries already handled.
    if (alive)
      live_[keep++] = i;
    else
      free_.push_back(i);
  }
  live_.resize(keep);
}

std::size_t ParticleSystem::registerOverflows() const {
  std::size_t n = 0;
  for (const auto& s : slots_) n += s.p.overflows;
  return n;
}

// Spans sprite positions, not the extent of their pictures.
std::optional<Rect> ParticleSystem::getBounds() const {
  std::optional<Rect> box;
  for (const auto& s : sprites_) {
    const Rect pt{s.x, s.y, s.x, s.y};
    box = box ? box->united(pt) : pt;
  }
  return box;
}

void ParticleSystem::draw(DrawContext& dc) const {
  if (!deck() || !beginDraw(dc)) return;
  if (!dc.batch) return;
  const Affine systemToClip = dc.toClip;
  const Color base = dc.color;
  for (const auto& s : sprites_) {
    // The margin lets 2.9999999 count as picture 3; numbers below 1 draw nothing.
    const double pic = std::floor(s.picture + 1e-6);
    if (pic < 1) continue;
    const double r = s.rot * std::numbers::pi / 180.0, cs = std::cos(r), sn = std::sin(r);
    // Scales, then rotates, then moves the sprite to its place.
    const Affine m{cs * s.sx, sn * s.sx, -sn * s.sy, cs * s.sy, s.x, s.y};
    dc.toClip = systemToClip * m;
    const float o = std::clamp(s.opacity, 0.0f, 1.0f), glow = std::clamp(s.glow, 0.0f, 1.0f);
    // Glow lowers alpha but not colour: opacity 0.5 with glow 1 gives half the tint and alpha 0.
    dc.color = base * Color{s.r * o, s.g * o, s.b * o, o * (1 - glow)};
    unsigned idx = static_cast<unsigned>(pic);
    deck()->draw(dc, idx);
  }
  // The context belongs to the caller, so the values changed per sprite are put back.
  dc.toClip = systemToClip;
  dc.color = base;
}

}  // namespace eng
