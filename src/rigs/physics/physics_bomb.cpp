/*
 * Takes a reusable bomb through parked, dropped and spent. loadBomb builds it hidden and inactive;
 * drop places and wakes it, while activateAnchor and playSound add the camera and the falling
 * sound. The first contact that counts makes an explosion and sets resetMe, which the
 * parkWhenSpent thread finds on a later frame and answers with reset. Until then the same flag
 * blocks a second blast.
 */
#include "rigs/physics/physics_bomb.hpp"

#include "code/elements/environment.hpp"
#include "code/elements/layer_element.hpp"
#include "code/elements/registry.hpp"
#include "code/kinds/camera_anchor.hpp"
#include "code/kinds/camera_fitter.hpp"
#include "code/kinds/sound.hpp"
#include "code/kinds/thread.hpp"
#include "rigs/level/explosion.hpp"
#include "rigs/level/gameplay_camera.hpp"
#include "rigs/level/level_rig_args.hpp"
#include "shell/constants/game_constants.hpp"

namespace game {
namespace {

constexpr const char* kFlipbook = "resources/PQGameplayFlipbook.fla.lua";
constexpr const char* kFallingSound = "resources/sound/Bomb_Falling_2.L.wav";

// No fixture, or one that gives no answer, counts as not of the type.
bool typeOf(const PhysicsFixture* f, int t) { return f && f->isType(t).value_or(false); }

// Each frame: a bomb that has gone off is parked (its body is not touched inside the step).
eng::Task<> parkWhenSpent(std::weak_ptr<Bomb> weak) {
  for (;;) {
    co_await eng::nextFrame();
    auto b = weak.lock();
    if (!b) co_return;
    if (b->resetMe) b->reset();
  }
}

}  // namespace

// The flag is set even without a fitter, so reset tests both before it takes the anchor out.
void Bomb::activateAnchor() {
  if (fitter_) insertTempAnchor(*fitter_, anchor_);
  anchorActive_ = true;
}

void Bomb::playSound() {
  if (falling_) falling_->play();
}

void Bomb::reset() {
  // A bomb dropped without activateAnchor has no anchor in the camera to remove.
  if (anchorActive_) {
    if (fitter_) removeTempAnchor(*fitter_, anchor_);
    anchorActive_ = false;
  }
  auto& body = *physics->body;
  body.setActive(false);
  body.setAwake(false);
  setVisible(false);
  physics->setLoc(0, 0);
  resetMe = false;
}

// Expects a parked bomb: resetMe is not cleared here, so a spent bomb dropped before its parking
// is parked on the next frame all the same.
void Bomb::drop(double x, double y, double vx, double vy) {
  physics->setLoc(x, y);
  auto& body = *physics->body;
  body.setActive(true);
  body.setAwake(true);
  setVisible(true);
  body.setLinearVelocity(vx, vy);
}

void Bomb::contact(eng::ContactPhase phase, PhysicsFixture* other, eng::Contact& c) {
  // One blast a drop: a bomb that has gone off waits to be parked.
  if (phase != eng::ContactPhase::PostSolve || resetMe) return;
  // A null other passes this test, so a fixture with no game wrapper sets the bomb off too.
  if (typeOf(other, PHYSICS_TYPE_BOMB) || typeOf(other, PHYSICS_TYPE_WOLF)) return;
  c.setEnabled(false);
  // With the environment gone the bomb is still spent, only without a blast.
  if (auto env = env_.lock()) {
    ExplosionDef d;
    d.layer = layer_.lock();
    d.world = world();
    const auto at = location();
    d.x = at.x;
    d.y = at.y;
    d.small = small_;
    loadExplosion(*env, d);
  }
  if (falling_ && falling_->isPlaying().value_or(false)) falling_->stop();
  resetMe = true;
}

std::shared_ptr<Bomb> loadBomb(Environment& env, const BombDef& def) {
  auto b = makePhysicsActor<Bomb>(env, {def.world, true});
  b->small_ = def.small;
  b->env_ = env.weak_from_this();
  b->layer_ = def.layer;
  // Either clip has four frames (352 to 355 or 347 to 350), so the span 1 to 4 below, counted
  // within the clip, covers it whole.
  b->flash->loadFlashFlipbookAnim(kFlipbook, def.small ? 352 : 347, def.small ? 355 : 350);
  b->flash->setMode(eng::PlayMode::Loop);
  b->flash->setAnimSpan(1, 4);
  b->flash->start();
  b->physics->setBodyType(eng::BodyType::Dynamic);
  b->setLayer(def.layer);
  b->setVisible(false);
  auto f = b->physics->addCircle(0, 0, Bomb::kRadius);
  f->setFilter(PHYSICS_CATEGORY_BOMB, PHYSICS_CATEGORY_ALL);
  f->fixture->setDensity(1);
  f->fixture->setFriction(0.5);
  f->fixture->setRestitution(0.1);
  auto& body = *b->physics->body;
  body.setMassData(1, 1);
  body.setAngularDamping(0);
  body.setActive(false);
  body.setAwake(false);
  body.setBullet(false);
  b->physics->setLoc(def.x, def.y);
  b->anchor_ = makeCameraAnchor(env, true);
  // A square of 512 units centred on the body; as the body node's child it follows the bomb.
  b->anchor_->setRect(-256, -256, 256, 256);
  b->anchor_->setParent(body.node());
  b->falling_ = makeSound(env, kFallingSound);
  std::weak_ptr<Bomb> weak = b;
  b->onContact(
      f, eng::ContactPhase::Begin | eng::ContactPhase::End | eng::ContactPhase::PreSolve | eng::ContactPhase::PostSolve,
      [](PhysicsActor& self, eng::ContactPhase phase, PhysicsFixture&, PhysicsFixture* other, eng::Contact& c) {
        static_cast<Bomb&>(self).contact(phase, other, c);
      });
  makeThread(env)->run(parkWhenSpent(weak));
  return b;
}

namespace {
const bool registered = [] {
  // physics-bomb(small, layer, world, x, y)
  Registry::instance().addRig("physics-bomb", [](Environment& env, const Args& a) -> Results {
    BombDef d;
    d.small = !a.empty() && a[0].truthy();
    d.layer = a.size() > 1 ? layerOf(a[1]) : nullptr;
    d.world = a.size() > 2 ? gameplayWorldOf(a[2]) : nullptr;
    d.x = a.size() > 3 && a[3].isNumber() ? a[3].asNumber() : 0;
    d.y = a.size() > 4 && a[4].isNumber() ? a[4].asNumber() : 0;
    return {levelObjectHandle(loadBomb(env, d))};
  });
  return true;
}();
}  // namespace

}  // namespace game
