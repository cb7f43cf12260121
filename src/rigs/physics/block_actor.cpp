/*
 * Takes a block's hit from physics contact to visible result: hitOf condenses the contact into
 * plain values, a rule function turns those into an outcome, and carryOut applies it through emit,
 * play and breakWith. makeParts has to come first, because it stores the environment, popup and
 * sounds the others use; without it effects and sounds are silently skipped.
 */
#include "rigs/physics/block_actor.hpp"

#include "code/elements/environment.hpp"
#include "code/kinds/sound.hpp"
#include "engine/log.hpp"
#include "rigs/level/gameplay_level.hpp"
#include "rigs/level/score_popup.hpp"
#include "shell/constants/game_constants.hpp"

namespace game {

void BlockActor::makeParts(Environment& env, const std::shared_ptr<Layer>& layer, std::vector<std::string_view> effects,
                           std::vector<std::string_view> sounds, bool scores) {
  env_ = env.weak_from_this();
  layer_ = layer;
  if (auto* level = gameplayLevelOf(env))
    for (auto key : effects)
      if (!key.empty()) level->setEffectLayer(key, layer);
  if (scores) popup_ = loadScorePopup(env, {layer});
  for (auto file : sounds) {
    if (file.empty()) continue;
    auto s = makeSound(env, "resources/sound/" + std::string(file));
    // The key is a view, not a copy, so the text passed in must outlive the block. A file listed
    // twice would play twice.
    sounds_.emplace_back(file, std::move(s));
  }
}

void BlockActor::emit(const EffectKeys& keys, eng::Vec2 at) {
  auto env = env_.lock();
  auto* level = env ? gameplayLevelOf(*env) : nullptr;
  if (!level) return;
  for (auto key : keys)
    if (!key.empty()) level->emitEffect(key, at.x, at.y);
}

std::shared_ptr<Sound> BlockActor::soundOf(std::string_view file) const {
  for (const auto& [name, sound] : sounds_)
    if (name == file) return sound;
  return nullptr;
}

void BlockActor::play(std::string_view file) {
  if (file.empty()) return;
  for (auto& [name, sound] : sounds_)
    if (name == file) sound->play();
}

void BlockActor::carryOut(const BlockOutcome& o, eng::Contact* contact) {
  if (o.disableContact && contact) contact->setEnabled(false);
  if (!o.log.empty()) eng::logLine(o.log);
  if (o.cracks()) {
    emit(o.effects, location());
    play(o.sound);
    if (o.crackedPicture && crackedPicture) setIndex(static_cast<unsigned>(crackedPicture));
    // The next hit's rule reads this state, which is how a second blow can break what the first
    // one cracked.
    state = PHYSICS_OBSTACLE_STATE_CRACKED;
    return;
  }
  if (!o.destroys()) {
    play(o.sound);  // a plank's knock
    return;
  }
  BreakRule rule;
  rule.particles = [this, fx = o.effects](double x, double y) { emit(fx, {x, y}); };
  rule.sound = [this, file = o.sound] { play(file); };
  rule.score = o.score;
  // Without a popup the points callback stays unset too, so a block made with scores off adds
  // nothing to the level here.
  if (o.score > 0 && popup_) {
    rule.popup = [popup = popup_](double x, double y, int value) { popup->popup(x, y, value); };
    rule.addScore = [env = env_](int value) {
      if (auto e = env.lock())
        if (auto* level = gameplayLevelOf(*e)) level->addScore(value);
    };
  }
  breakWith(rule);
}

Hit hitOf(eng::ContactPhase phase, const PhysicsFixture* other, const eng::Contact& contact) {
  Hit h;
  h.kind = phase == eng::ContactPhase::PreSolve ? HitKind::PreSolve : HitKind::PostSolve;
  h.byWolf = other && other->isType(PHYSICS_TYPE_WOLF).value_or(false);
  if (h.byWolf) h.flags = {other->flame, other->rocket, other->ball};
  // Other phases carry 0, which passes no positive threshold, so a begin contact cannot crack a
  // block.
  h.impulse = phase == eng::ContactPhase::PostSolve ? contact.normalImpulse() : 0;
  return h;
}

}  // namespace game
