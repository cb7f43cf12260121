/*
 * Sets up three kinematic bodies in a physics world: a spinning bar, a lift and a crusher.
 * loadPhysicsExperiments creates them with fixtures and pictures and starts a thread that calls
 * motionFrame each frame. The bar needs no further steering; motionFrame turns the lift at its
 * ends and takes the crusher through its cycle. A wolf touching the crusher's sensor only sets
 * crushme, through wolfUnderCrusher, and a later motionFrame starts the drop.
 */
#include "rigs/physics/physics_experiments.hpp"

#include "code/content/content_factories.hpp"
#include "code/elements/environment.hpp"
#include "code/elements/registry.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/thread.hpp"
#include "code/mixins/physics_object.hpp"
#include "code/res/sprite_decks.hpp"
#include "engine/gfx/quad_list_deck.hpp"
#include "engine/log.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/level/gameplay_level.hpp"
#include "rigs/level/gameplay_world.hpp"
#include "rigs/level/level_rig_args.hpp"
#include "shell/constants/game_constants.hpp"

namespace game {
namespace {

// A fixture that answers only as a boundary.
std::shared_ptr<PhysicsFixture> boundaryFixture(const std::shared_ptr<eng::Fixture>& f,
                                                const std::shared_ptr<Element>& owner) {
  auto pf = PhysicsFixture::adopt(f, owner);
  pf->fixedType = PHYSICS_TYPE_BOUNDARY;
  pf->setFilter(PHYSICS_CATEGORY_BOUNDARY, PHYSICS_MASK_BOUNDARY);
  return pf;
}

std::shared_ptr<Sprite> picture(Environment& env, const std::shared_ptr<Layer>& layer, const eng::Body& body,
                                int index) {
  auto s = makeSprite(env);
  s->setDeck(spriteDeck("gameplay"));
  s->setIndex(static_cast<unsigned>(index));
  s->setPriority(100);
  // Hung on the body's node, the picture follows the body with no code per frame.
  s->setParent(body.node());
  s->setPropRot(90);
  s->setLayer(layer);
  return s;
}

// Waiting first puts the earliest motionFrame after the loader's work. The strong pointer lasts
// one pass, so the sleeping loop does not keep the element alive.
eng::Task<> motion(std::weak_ptr<PhysicsExperiments> self) {
  for (;;) {
    co_await eng::nextFrame();
    auto s = self.lock();
    if (!s) co_return;
    s->motionFrame();
  }
}

}  // namespace

// crushme stays set from the touch until the crusher is back at the top, so further touches in one
// cycle do nothing.
void PhysicsExperiments::wolfUnderCrusher() {
  if (crushme || retracting) return;
  eng::logLine("oof");
  crushme = true;
}

void PhysicsExperiments::motionFrame() {
  if (lift && !lift->isGone()) {
    const double y = lift->getLoc().y;
    // Tested with >= and <=, since a frame's step can carry the lift past its end. Between the
    // ends the kinematic body keeps its velocity.
    if (y >= kLiftTop)
      lift->setLinearVelocity(0, -kLiftSpeed);
    else if (y <= kLiftBottom)
      lift->setLinearVelocity(0, kLiftSpeed);
  }
  if (crushme && crusher && !crusher->isGone()) {
    const double y = crusher->getLoc().y;
    // At the bottom the upward speed is set once and retracting marks the way back; at the top the
    // crusher stops and both flags clear. On the way up no branch applies and the speed stands.
    if (y <= kCrusherBottom && !retracting) {
      crusher->setLinearVelocity(0, kRetractSpeed);
      retracting = true;
    } else if (y >= kCrusherTop && retracting) {
      crusher->setLinearVelocity(0, 0);
      crushme = retracting = false;
    } else if (!retracting) {
      crusher->setLinearVelocity(0, -kCrushSpeed);
    }
  }
}

std::shared_ptr<PhysicsExperiments> loadPhysicsExperiments(Environment& env, const PhysicsExperimentsDef& def) {
  auto x = env.add(Element::make<PhysicsExperiments>());
  // Without a world the element stays empty, with no bodies and no thread.
  if (!def.world) return x;
  auto& world = *def.world;
  // The spinning bar: a long plank turning half a turn a second, fully elastic.
  x->bar = world.createBody(eng::BodyType::Kinematic, 1000, 1000);
  boundaryFixture(x->bar->addRect(-192, -16, 192, 16), x)->fixture->setRestitution(1);
  x->bar->setAngularVelocity(180);
  x->barPicture = picture(env, def.layer, *x->bar, SD_GAMEPLAY_PLANK_LONG);
  // The lift, going up at first, with the carried prop standing on it.
  x->lift = world.createBody(eng::BodyType::Kinematic, 1500, 700);
  boundaryFixture(x->lift->addRect(-96, -16, 96, 16), x);
  // motionFrame sets a speed only at the ends, so a lift that starts between them needs this first
  // one.
  x->lift->setLinearVelocity(0, PhysicsExperiments::kLiftSpeed);
  x->liftPicture = picture(env, def.layer, *x->lift, SD_GAMEPLAY_PLANK_SHORT);
  if (def.carried) {
    def.carried->setParent(x->lift->node());
    // Relative to the lift: with its centre at (1500, 700) the prop is at (1500, 796).
    def.carried->setLoc(0, 96);
  }
  // The crusher at rest, with its sensor below it over the whole of its travel.
  x->crusher = world.createBody(eng::BodyType::Kinematic, 1200, 550);
  boundaryFixture(x->crusher->addRect(-56, -32, 56, 32), x);
  // Twice the crusher's width (224 against 112), reaching down from its underside: at rest it
  // covers y from 518 to -96. Being part of the same body, it moves along.
  auto sensor = boundaryFixture(x->crusher->addRect(-112, -646, 112, -32), x);
  sensor->fixture->setSensor(true);
  std::weak_ptr<PhysicsExperiments> weak = x;
  sensor->fixture->setHandler(
      [weak](eng::ContactPhase, eng::Fixture&, eng::Fixture& other, eng::Contact&) {
        auto theirs = PhysicsFixture::of(other);
        if (auto s = weak.lock(); s && theirs && theirs->isType(PHYSICS_TYPE_WOLF) == true) s->wolfUnderCrusher();
      },
      eng::ContactPhase::Begin);
  x->crusherPicture = picture(env, def.layer, *x->crusher, SD_GAMEPLAY_CINDERBLOCK);
  x->motion_ = makeThread(env);
  x->motion_->run(motion(weak));
  return x;
}

namespace {
const bool registered = [] {
  // (layer, an argument it does not read, the prop to carry); the level's physics world.
  Registry::instance().addRig("physics-experiments", [](Environment& env, const Args& a) -> Results {
    PhysicsExperimentsDef d;
    d.layer = a.empty() ? nullptr : layerOf(a[0]);
    // Outside a gameplay level the world stays null and the loader builds no bodies.
    if (auto* level = gameplayLevelOf(env)) d.world = level->world;
    if (a.size() > 2 && a[2].kind() == lua::Value::Kind::Handle)
      d.carried = a[2].asHandle().as<Sprite>(content::kSprite);
    loadPhysicsExperiments(env, d);
    return {};
  });
  return true;
}();
}  // namespace

}  // namespace game
