#pragma once
// The pigs (`physics-pig`, `physics-pig-armor`, `physics-pig-shield`): the enemies a level is won by
// killing. One class for the three kinds of kPigs; each dies, cracks or only slows as pigRule says.
// At its death a pig scores PIG_SCORE_VALUE with a popup, bursts into particles and sets the
// level's flagX and flagY, from which the first pig thread to run throws three pork pieces.
#include <functional>
#include <memory>
#include <string_view>

#include "code/kinds/state_fwd.hpp"
#include "rigs/level/level_rig_args.hpp"
#include "rigs/level/physics_object.hpp"
#include "rigs/physics/pig_rules.hpp"
#include "shell/constants/game_constants.hpp"

namespace game {

class CameraAnchor;
class CameraFitter;
class ScorePopup;
class Sound;
class Thread;
class Timer;

class Pig : public PhysicsActor {
 public:
  static constexpr double kAnchorSeconds = 1;

  const PigDef* def = nullptr;
  PigSpans anims;  // the armoured pig swaps in its cracked spans
  std::shared_ptr<PhysicsFixture> myFixture;

  bool isEnemy() const override { return true; }
  bool hasProperties() const override { return true; }
  void setDeathCallback(std::function<void()> fn) override { deathCallback_ = std::move(fn); }
  double getHeight() const { return def ? def->height : 0; }
  void setSensor(bool on);
  // Frozen looking up (true), or relief and back to idling (false: waits for the relief).
  eng::Task<> lookUp(bool on);
  // The cheat deaths: "lightning" and "slot"; any other kind does nothing.
  void die(std::string_view kind);

  // What a contact or callback does (pigRule), carried out.
  void hit(const PigHit& h, eng::Contact* contact);
  // The death: once; nothing if the pig is already destroyed.
  void death();
  void deathWithAnchor();
  bool cracked() const { return state == PHYSICS_OBSTACLE_STATE_CRACKED; }
  bool idleStopped() const { return stop_; }
  // The span of the idle cycle's next turn (the boar chooses its own).
  virtual FrameSegment nextIdleSpan() { return anims.blink; }
  void clearIdleStop() { stop_ = false; }

 protected:
  friend std::shared_ptr<Pig> loadPig(Environment& env, const PigDef& def, const LevelRigArgs& args);
  // What the boar does its own way: the contact handler and fixture callbacks on the new fixture
  // of each rebuild.
  virtual void armFixture(const std::shared_ptr<PhysicsFixture>& f);
  // Stops an active patrol.
  void stopAI();
  // The developer switch LOW_GRAVITY, which lowers the impact thresholds.
  static bool lowGravity();
  // The build shared by every enemy kind, ending with the first reset.
  void setUp(Environment& env, const PigDef& kind, const LevelRigArgs& args);
  void crackArmour(bool byContact);
  void build();

  std::weak_ptr<Environment> env_;
  std::weak_ptr<GameplayWorld> world_;
  std::weak_ptr<Layer> layer_;
  eng::Vec2 spawn_;
  std::shared_ptr<CameraFitter> fitter_;
  std::shared_ptr<CameraAnchor> anchor_;
  std::shared_ptr<Thread> anchorThread_, effectThread_;
  std::shared_ptr<Thread> idleThread_;
  std::shared_ptr<ScorePopup> popup_;
  std::shared_ptr<Sound> hitSound_;  // played by the pork thread
  std::function<void()> deathCallback_;
  bool stop_ = false;  // the idle cycle's stop flag
  void idleStop_() { stop_ = true; }
};

std::shared_ptr<Pig> loadPig(Environment& env, const PigDef& def, const LevelRigArgs& args);

}  // namespace game
