#pragma once
// What the breakable and soft blocks share: the parts every scoring block makes (its effects
// pointed at its layer, a score popup, its sounds), reading a contact into a Hit, and carrying out
// the Outcome of its rule: particles, sound, cracked picture, destroy and score, in that order.
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/physics/contact.hpp"
#include "rigs/level/physics_object.hpp"
#include "rigs/physics/block_rules.hpp"

namespace game {

class Environment;
class Layer;
class ScorePopup;
class Sound;

class BlockActor : public PhysicsActor {
 public:
  // The picture a crack shows (0: none).
  int crackedPicture = 0;

  void setSpawnPoint(double x, double y) { spawn_ = {x, y}; }
  eng::Vec2 spawnPoint() const { return spawn_; }

  // Applies an outcome; the contact, when the outcome came from one, may be switched off.
  void carryOut(const BlockOutcome& o, eng::Contact* contact);

  // Made once at build, before the first reset. Blocks that never score make no score popup.
  void makeParts(Environment& env, const std::shared_ptr<Layer>& layer, std::vector<std::string_view> effects,
                 std::vector<std::string_view> sounds, bool scores = true);
  // The sound made from that file by makeParts; nullptr when there is none.
  std::shared_ptr<Sound> soundOf(std::string_view file) const;

 protected:
  void emit(const EffectKeys& keys, eng::Vec2 at);
  void play(std::string_view file);

  std::weak_ptr<Environment> env_;
  std::weak_ptr<Layer> layer_;
  eng::Vec2 spawn_;

 private:
  std::shared_ptr<ScorePopup> popup_;
  std::vector<std::pair<std::string_view, std::shared_ptr<Sound>>> sounds_;
};

// A contact as a block's rule reads it: the phase, whether the other fixture is the wolf's and
// its flags, and the normal impulse. Begin and end contacts read as post-solve with no impulse.
Hit hitOf(eng::ContactPhase phase, const PhysicsFixture* other, const eng::Contact& contact);

}  // namespace game
