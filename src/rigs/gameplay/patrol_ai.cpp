/*
 * Walks an enemy between two bounds by setting its body's velocity once a frame from a coroutine.
 * Loading records the starting height and spans and starts the walk; `start` and `stop` switch
 * friction, flipbook and `hasAI` together, and a frame step that finds the enemy off its path ends
 * the walk itself.
 */
#include "rigs/gameplay/patrol_ai.hpp"

#include <stdexcept>

#include "code/elements/environment.hpp"
#include "code/elements/registry.hpp"
#include "code/kinds/thread.hpp"
#include "engine/log.hpp"
#include "rigs/physics/physics_pig.hpp"

namespace game {
namespace {

// The walk runs at friction 0 so the ground does not brake it; ending it puts back 1.
void setFriction(Pig& p, double f) {
  if (p.myFixture && p.myFixture->fixture) p.myFixture->fixture->setFriction(f);
}

// Whether the enemy's flipbook can play (it has none without its art).
bool playable(const Pig& p) { return p.flash && p.flash->loaded(); }

void setVelocity(Pig& p, double vx, double vy) {
  if (auto b = p.physics ? p.physics->body : nullptr) b->setLinearVelocity(vx, vy);
}

// One frame of the walk; false ends it (the enemy gone, or knocked off its path).
bool step(PatrolWalker& ai, double& dir) {
  auto p = ai.enemy.lock();
  if (!p || p->isDestroyed() || !p->physics || !p->physics->body) return false;
  auto& body = *p->physics->body;
  const eng::Vec2 at = body.getLoc();
  const auto v = body.getLinearVelocity();
  // A walk begun at height 100 goes on from 85 to 142 and ends outside that.
  if (at.y > ai.startY + 42 || at.y < ai.startY - 15) {
    body.setLinearVelocity(v.x, v.y);
    setFriction(*p, 1);
    p->hasAI = false;
    if (playable(*p)) p->flash->stop();
    if (ai.panic && playable(*p)) {
      p->flash->setMode(eng::PlayMode::Once);
      p->flash->setAnimSpan(ai.panic->first, ai.panic->last);
      p->flash->setSpeed(1);
      p->flash->start();
    }
    return false;
  }
  // The turn comes 32 inside each bound: with bounds 0 and 200 the enemy turns at 168 and at 32.
  // Scale -1 faces right.
  if (dir > 0) {
    if (at.x >= ai.right - 32) {
      p->setScl(1, 1);
      dir = -1;
    }
  } else if (at.x <= ai.left + 32) {
    p->setScl(-1, 1);
    dir = 1;
  }
  // Only the horizontal speed is forced; the vertical one is kept so that falls and bumps still
  // act.
  body.setLinearVelocity((dir > 0 ? 1 : -1) * ai.speed, v.y);
  body.setAngularVelocity(0);
  return true;
}

// `dir` is the coroutine's own copy, so turns leave the walker's `direction` alone and a restart
// sets off the first way again.
eng::Task<> walkLoop(std::weak_ptr<PatrolWalker> weak, double dir) {
  for (;;) {
    co_await eng::nextFrame();
    auto ai = weak.lock();
    if (!ai || !step(*ai, dir)) co_return;
  }
}

}  // namespace

void PatrolWalker::start() {
  auto p = enemy.lock();
  if (!p) return;
  p->hasAI = true;
  setFriction(*p, 0);
  p->setScl(direction >= 0 ? -1 : 1, 1);
  setVelocity(*p, direction, 0);
  if (playable(*p)) {
    p->flash->setMode(eng::PlayMode::Loop);
    p->flash->setAnimSpan(walk.first, walk.last);
    // The steps keep pace with the walk: speed 50 plays at 0.75.
    p->flash->setSpeed(0.015 * speed);
    p->flash->start();
  }
  // Any earlier loop is stopped first, or two would drive the same body.
  thread->stop();
  thread->run(walkLoop(weak_from_this(), direction));
}

void PatrolWalker::stop() {
  thread->stop();
  auto p = enemy.lock();
  if (!p) return;
  if (playable(*p)) p->flash->stop();
  setFriction(*p, 1);
  setVelocity(*p, 0, 0);
  p->hasAI = false;
}

std::shared_ptr<PatrolWalker> loadPatrolAI(Environment& env, const PatrolDef& def) {
  if (!def.enemy) throw std::runtime_error(kPatrolMissingWalk);
  auto ai = std::make_shared<PatrolWalker>();
  ai->enemy = def.enemy;
  ai->left = def.left;
  ai->right = def.right;
  ai->direction = def.direction;
  ai->speed = def.speed;
  // Read once here and not at a restart; the enemy must already have its body.
  ai->startY = def.enemy->physics->body->getLoc().y;
  setFriction(*def.enemy, 0);
  ai->walk = def.enemy->anims.walk;
  if (def.enemy->anims.hasPanic) ai->panic = def.enemy->anims.panic;
  ai->thread = makeThread(env);
  // Comes last: `start` needs the thread and spans, and `weak_from_this` needs a shared owner.
  ai->resetAIRig();
  return ai;
}

namespace {
const bool registered = [] {
  // gameplay-AI-patrolling(enemy, left, right, direction, speed)
  Registry::instance().addRig("gameplay-AI-patrolling", [](Environment& env, const Args& a) -> Results {
    auto num = [&](std::size_t i, double d) { return a.size() > i && a[i].isNumber() ? a[i].asNumber() : d; };
    // An argument that is no pig becomes a null enemy, which makes the load throw below.
    PatrolDef def{std::dynamic_pointer_cast<Pig>(a.empty() ? nullptr : levelObjectOf(a[0])), num(1, 0), num(2, 0),
                  num(3, -1), num(4, 50)};
    try {
      return {patrolHandle(loadPatrolAI(env, def))};
    } catch (const std::runtime_error& e) {
      // The level goes on without this enemy walking.
      eng::logLine(e.what());
      return {};
    }
  });
  return true;
}();
}  // namespace

}  // namespace game
