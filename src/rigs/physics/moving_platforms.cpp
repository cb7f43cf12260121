/*
 * Drives kinematic platforms back and forth and builds a fixed, springy trampoline.
 * loadMovingPlatform stores the look, layer and spawn point, registers build as the reset step and
 * starts a thread that calls motionFrame each frame. motionFrame asks platformVelocity for the
 * direction and writes it to the body, so new settings reach the body only through that loop.
 * build leaves the settings, the origin and the current velocity as they were.
 */
#include "rigs/physics/moving_platforms.hpp"

#include <cmath>

#include "code/elements/environment.hpp"
#include "code/elements/registry.hpp"
#include "code/kinds/thread.hpp"
#include "code/res/sprite_decks.hpp"
#include "engine/gfx/quad_list_deck.hpp"
#include "shell/constants/game_constants.hpp"

namespace game {
namespace {

// The strong pointer is dropped before the wait: held across it, the loop would keep its own
// platform alive and never reach co_return.
eng::Task<> platformMotion(std::weak_ptr<MovingPlatform> self) {
  for (;;) {
    auto p = self.lock();
    if (!p) co_return;
    p->motionFrame();
    p.reset();
    co_await eng::nextFrame();
  }
}

}  // namespace

// One axis at its limit turns both, and between the turns the current velocity stands. With origin
// (500, 300), d 160 and v (100, 0), x = 660 gives (-100, 0) and x = 340 gives (100, 0).
eng::Vec2 platformVelocity(eng::Vec2 at, eng::Vec2 origin, double d, eng::Vec2 v, eng::Vec2 current) {
  if (at.x >= origin.x + d || at.y >= origin.y + d) return {-std::abs(v.x), -std::abs(v.y)};
  if (at.x <= origin.x - d || at.y <= origin.y - d) return {std::abs(v.x), std::abs(v.y)};
  return current;
}

// Returns true even when the value is ignored. A new distance counts from the next motion frame.
bool MovingPlatform::setDistance(double d) {
  if (std::isfinite(d)) distance_ = std::abs(d);
  return true;
}

// Once the motion has begun, a new vector waits for the next turn, since until then
// platformVelocity hands back current_.
bool MovingPlatform::setVector(double x, double y) {
  if (std::isfinite(x) && std::isfinite(y)) vector_ = {x, y};
  return true;
}

void MovingPlatform::motionFrame() {
  // Without a body the frame is skipped but the loop goes on, so a rebuilt body is picked up
  // later.
  if (!physics->body || physics->body->isGone()) return;
  const eng::Vec2 at = physics->body->getLoc();
  if (!origin_) {
    origin_ = at;
    current_ = vector_;
  }
  current_ = platformVelocity(at, *origin_, distance_, vector_, current_);
  physics->body->setLinearVelocity(current_.x, current_.y);
}

void MovingPlatform::build() {
  destroy();
  physics->destroyed = false;
  setDeck(spriteDeck("gameplay"));
  physics->setWorld(world());
  physics->setBodyType(eng::BodyType::Kinematic);
  setLayer(layer_.lock());
  settleBody(1, true);
  // Holds only until the next motionFrame, which writes current_ again.
  physics->body->setLinearVelocity(0, 0);
  physics->setLoc(spawn_.x, spawn_.y);
  fixture.reset();
  if (!look_) {
    setIndex(0);  // the bare base draws nothing
    return;
  }
  setIndex(static_cast<unsigned>(look_->picture));
  fixture = physics->addRect({kPlatformWidth, kPlatformHeight});
  fixture->setFilter(PHYSICS_CATEGORY_OBSTACLE_HARD, PHYSICS_MASK_OBSTACLE);
  fixture->fixture->setDensity(1);
  fixture->fixture->setFriction(look_->friction);
  fixture->fixture->setRestitution(look_->restitution);
  fixture->isMovingPlatform = look_->isMovingPlatform;
}

std::shared_ptr<MovingPlatform> loadMovingPlatform(Environment& env, const PlatformDef* look, const LevelRigArgs& a) {
  auto p = makePhysicsActor<MovingPlatform>(env, {a.world, false});
  p->look_ = look;
  p->layer_ = a.layer;
  p->spawn_ = {a.x, a.y};
  // build reads look_, layer_ and spawn_, so they are set before it is handed over.
  p->resetBy(&MovingPlatform::build);
  std::weak_ptr<MovingPlatform> weak = p;
  // The motion first runs on a later frame, after the loader has handed over the settings.
  p->motion_ = makeThread(env);
  p->motion_->run(platformMotion(weak));
  return p;
}

std::shared_ptr<Trampoline> loadTrampoline(Environment& env, const LevelRigArgs& a) {
  // Built once, with no reset: it runs no destroy, so it stays in the world's tracked set.
  auto t = makePhysicsActor<Trampoline>(env, {a.world, false});
  t->setDeck(spriteDeck("gameplay2"));
  t->setIndex(static_cast<unsigned>(SD_GAMEPLAY2_TRAMPOLINE));
  t->physics->setBodyType(eng::BodyType::Kinematic);
  t->setLayer(a.layer);
  auto& body = *t->physics->body;
  body.setMassData(1, 1);
  body.setAngularDamping(1);
  body.setAwake(true);
  t->physics->setLoc(a.x, a.y);
  t->state = PHYSICS_OBSTACLE_STATE_NORMAL;
  t->fixture = t->physics->addRect({kTrampolineWidth, kTrampolineHeight});
  t->fixture->setFilter(PHYSICS_CATEGORY_OBSTACLE_HARD, PHYSICS_MASK_OBSTACLE);
  t->fixture->fixture->setDensity(1);
  t->fixture->fixture->setFriction(0.1);
  t->fixture->fixture->setRestitution(1);
  return t;
}

namespace {
const bool registered = [] {
  Registry::instance().addRig("physics-movingplatform", [](Environment& env, const Args& a) -> Results {
    return {levelObjectHandle(loadMovingPlatform(env, nullptr, LevelRigArgs::from(a)))};
  });
  // The lambdas keep a reference to their row and the platforms a pointer to it; both hold because
  // kPlatforms lives as long as the program.
  for (const auto& row : kPlatforms)
    Registry::instance().addRig(std::string(row.name), [&row](Environment& env, const Args& a) -> Results {
      return {levelObjectHandle(loadMovingPlatform(env, &row, LevelRigArgs::from(a)))};
    });
  Registry::instance().addRig("physics-trampoline", [](Environment& env, const Args& a) -> Results {
    return {levelObjectHandle(loadTrampoline(env, LevelRigArgs::from(a)))};
  });
  return true;
}();
}  // namespace

}  // namespace game
