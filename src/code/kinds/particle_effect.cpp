/*
 * Drives a particle effect from the data in its shape: bursts go to the first system, while start,
 * stop, setLoc and setParent reach every emitter. Optional operations first ask offers, which
 * checks a bit of shape_.ops and logs a refusal once. ParticleTable hands out effects by key and
 * creates and keeps an inert one for a key without an effect, so get never returns null.
 */
#include "code/kinds/particle_effect.hpp"

#include "code/kinds/effects_texts.hpp"
#include "code/kinds/particles.hpp"
#include "engine/log.hpp"
#include "engine/particles/particle_distance_emitter.hpp"

namespace game {

ParticleEffect::ParticleEffect(ParticleEffectShape shape, std::vector<std::shared_ptr<ParticleSystem>> systems,
                               std::vector<std::shared_ptr<eng::ParticleEmitterBase>> emitters)
    : shape_(std::move(shape)), systems_(std::move(systems)), emitters_(std::move(emitters)) {}

std::shared_ptr<ParticleEffect> ParticleEffect::inert(std::string name) {
  ParticleEffectShape s;
  s.name = std::move(name);
  // Every operation is offered, so that users of a missing key log nothing more.
  s.ops = ~0u;
  // With both lists empty, bursts and loops do nothing, getSystem returns null and isBusy returns
  // false.
  return std::make_shared<ParticleEffect>(std::move(s), std::vector<std::shared_ptr<ParticleSystem>>{},
                                          std::vector<std::shared_ptr<eng::ParticleEmitterBase>>{});
}

// Refusals are remembered as bits in warned_, which is mutable because const methods ask too. With
// ops = 3 (Emit2 and SetLoc), start tests bit value 4, logs and sets warned_ to 4; the next
// refusal is silent. start and stop share that bit, so a refused start also silences a refused
// stop.
bool ParticleEffect::offers(unsigned op, std::string_view opName) const {
  if (shape_.ops & op) return true;
  if (!(warned_ & op)) {
    warned_ |= op;
    eng::logLine(shape_.name + std::string(effects::texts::kHasNo) + std::string(opName));
  }
  return false;
}

void ParticleEffect::emit(double x, double y) {
  // The test for a positive count also keeps a negative one from wrapping to a huge std::size_t.
  if (!systems_.empty() && shape_.burst > 0) systems_.front()->surge(static_cast<std::size_t>(shape_.burst), x, y);
}

void ParticleEffect::emit2(double x, double y) {
  if (!offers(effect_op::Emit2, "emit2")) return;
  if (!systems_.empty() && shape_.burst2 > 0) systems_.front()->surge(static_cast<std::size_t>(shape_.burst2), x, y);
}

void ParticleEffect::setLoc(double x, double y) {
  if (!offers(effect_op::SetLoc, "setLoc")) return;
  for (auto& e : emitters_) e->setLoc(x, y);
}

void ParticleEffect::setParent(const std::shared_ptr<eng::Transform>& prop) {
  if (!offers(effect_op::SetParent, "setParent")) return;
  // A deferring effect only records the prop, so emitters that already run keep their parent until
  // the next start. EmitterParent::None takes the other branch too: only a missing SetParent bit
  // prevents attaching.
  if (shape_.parent == EmitterParent::Deferred)
    parent = prop;
  else
    for (auto& e : emitters_) e->setParent(prop);
}

void ParticleEffect::start() {
  if (!offers(effect_op::Emitters, "start")) return;
  for (auto& e : emitters_) {
    // A deferring effect attaches each emitter to the stored parent (none: it runs unattached).
    if (shape_.parent == EmitterParent::Deferred) e->setParent(parent);
    // The parent is set before this, so the burst happens with the emitter already attached.
    if (shape_.startSurge > 0) e->surge(shape_.startSurge);
    e->start();
  }
}

void ParticleEffect::stop() {
  if (!offers(effect_op::Emitters, "stop")) return;
  for (auto& e : emitters_) {
    // Only the emitters are detached; the stored parent stays, and the next start attaches to it
    // again.
    if (shape_.parent == EmitterParent::Deferred) {
      e->setParent(nullptr);
      // Forget the way travelled, so a later start does not fill the gap.
      if (auto* d = dynamic_cast<eng::ParticleDistanceEmitter*>(e.get())) d->reset();
    }
    e->stop();
  }
}

std::shared_ptr<ParticleSystem> ParticleEffect::getSystem() const {
  if (!offers(effect_op::GetSystem, "getSystem")) return nullptr;
  // Callers must expect null both from a refused operation and from an effect without systems.
  return systems_.empty() ? nullptr : systems_.front();
}

void ParticleEffect::setPriority(int priority) {
  if (!offers(effect_op::SetPriority, "setPriority")) return;
  // Reaches the first system alone, unlike setLayer and setVisible, so a second system keeps its
  // own priority.
  if (!systems_.empty()) systems_.front()->setPriority(priority);
}

void ParticleEffect::setLayer(const std::shared_ptr<Layer>& layer) {
  for (auto& s : systems_) s->setLayer(layer);
}

void ParticleEffect::setVisible(bool visible) {
  for (auto& s : systems_) s->setVisible(visible);
}

bool ParticleEffect::isBusy() const {
  if (!offers(effect_op::IsBusy, "isBusy")) return false;
  // start and stop treat all emitters alike, so the first one answers for the rest.
  return !emitters_.empty() && emitters_.front()->isRunning();
}

void ParticleTable::set(const std::string& key, std::shared_ptr<ParticleEffect> effect) {
  auto [it, added] = effects_.insert_or_assign(key, std::move(effect));
  // Replacing an effect must not list its key again, or size() would count it twice.
  if (added) keys_.push_back(key);
}

std::shared_ptr<ParticleEffect> ParticleTable::get(std::string_view key) const {
  // A null effect stored under a key counts as missing here, although contains() is true for it.
  if (auto it = effects_.find(key); it != effects_.end() && it->second) return it->second;
  auto m = missing_.find(key);
  if (m == missing_.end()) {
    eng::logLine(std::string(effects::texts::kNoEffectForKey) + "\"" + std::string(key) + "\"");
    // A later set for this key wins, since effects_ is searched first, but callers that already
    // hold the inert effect keep it.
    m = missing_.emplace(std::string(key), ParticleEffect::inert(std::string(key))).first;
  }
  return m->second;
}

void ParticleTable::clear() {
  effects_.clear();
  keys_.clear();
  // Forgetting the inert effects also lets a missing key be logged again.
  missing_.clear();
}

}  // namespace game
