#pragma once
// The patrol AI (`gameplay-AI-patrolling`): walks an enemy back and forth between two bounds at a
// speed until it is knocked off its path (42 above or 15 below the height it started at), when it
// keeps its velocity, stops walking and panics once. The enemy stops it when hit, frozen or killed
// and restarts it after a relief or a level restart.
#include <memory>
#include <optional>

#include "rigs/level/level_object.hpp"
#include "rigs/physics/pig_rules.hpp"

namespace game {

class Environment;
class Pig;
class Thread;

struct PatrolDef {
  std::shared_ptr<Pig> enemy;
  double left = 0, right = 0;
  double direction = -1;  // below 0: walks left first
  double speed = 50;
};

inline constexpr const char* kPatrolMissingWalk = "ERROR: Must set anims on rig before setting AI. Missing 'walk'.";

class PatrolWalker : public PatrolAI, public std::enable_shared_from_this<PatrolWalker> {
 public:
  void start();
  void stop() override;
  void resetAIRig() override { start(); }

  std::weak_ptr<Pig> enemy;
  double left = 0, right = 0, direction = -1, speed = 50;
  double startY = 0;
  FrameSegment walk{};
  std::optional<FrameSegment> panic;
  std::shared_ptr<Thread> thread;
};

// Throws std::runtime_error(kPatrolMissingWalk) for an enemy without a walk span.
std::shared_ptr<PatrolWalker> loadPatrolAI(Environment& env, const PatrolDef& def);

}  // namespace game
