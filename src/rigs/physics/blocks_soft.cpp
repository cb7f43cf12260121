/*
 * Registers one rig per soft block row and builds the physics actor behind it. A load stores the
 * base row, spawn point and parts on the actor, then runs the same reset closure that later
 * rebuilds the body. Contacts and fixture callbacks are turned into a Hit, softRule decides the
 * outcome, and carryOut applies it.
 */
#include "rigs/physics/blocks_soft.hpp"

#include "code/elements/registry.hpp"
#include "code/res/sprite_decks.hpp"
#include "code/util/random.hpp"
#include "engine/gfx/quad_list_deck.hpp"
#include "shell/constants/game_constants.hpp"

namespace game {

void SoftBlock::hit(const Hit& h, eng::Contact* contact) {
  if (def) carryOut(softRule(*def, isDestroyed(), h), contact);
}

namespace {

void buildBody(SoftBlock& b, const SoftBlockDef& d, const std::shared_ptr<GameplayWorld>& world,
               const std::shared_ptr<Layer>& layer) {
  // The old body goes before a new one is made, and the destroyed mark is cleared because softRule
  // answers a destroyed block with an empty outcome.
  b.destroy();
  b.physics->destroyed = false;
  b.setDeck(spriteDeck(std::string(d.deck)));
  // The hay bale draws one of its two pictures at every reset.
  const int second = d.twoPictures ? static_cast<int>(Random::instance().randomInt(0, 1)) : 0;
  b.setIndex(static_cast<unsigned>(d.picture + second));
  b.physics->setWorld(world);
  b.physics->setBodyType(eng::BodyType::Dynamic);
  b.setLayer(layer);
  b.settleBody(1, true);
  b.physics->setLoc(b.spawnPoint().x, b.spawnPoint().y);
  auto f = b.physics->addRect({d.width, d.height});
  f->setFilter(PHYSICS_CATEGORY_OBSTACLE, PHYSICS_MASK_OBSTACLE);
  f->fixture->setDensity(1);
  f->fixture->setFriction(1);
  f->fixture->setRestitution(d.restitution);
  std::weak_ptr<Element> weak = b.self();
  b.onContact(f, eng::ContactPhase::PreSolve,
              [](PhysicsActor& self, eng::ContactPhase phase, PhysicsFixture&, PhysicsFixture* other, eng::Contact& c) {
                static_cast<SoftBlock&>(self).hit(hitOf(phase, other, c), &c);
              });
  auto callout = [weak](HitKind kind) {
    return [weak, kind] {
      Hit h;
      h.kind = kind;
      if (auto s = std::static_pointer_cast<SoftBlock>(weak.lock())) s->hit(h, nullptr);
    };
  };
  // These callbacks have no contact, so hit receives null; softRule asks to disable a contact only
  // for pre-solve hits, which carry one.
  f->onExplosion = callout(HitKind::Explosion);
  f->onKill = callout(HitKind::Kill);
  f->onIronBall = f->onKill;
}

}  // namespace

std::shared_ptr<SoftBlock> loadSoftBlock(Environment& env, const SoftBlockDef& row, const LevelRigArgs& a) {
  const auto& d = softBase(row);
  auto b = makePhysicsActor<SoftBlock>(env, {a.world, false});
  b->def = &d;
  b->setSpawnPoint(a.x, a.y);
  b->makeParts(env, a.layer, {d.breakFx, d.burnFx}, {d.sound});
  std::weak_ptr<Element> weak = b;
  std::weak_ptr<GameplayWorld> world = a.world;
  std::weak_ptr<Layer> layer = a.layer;
  // The closure is stored on the block itself, so a strong capture would keep the block alive
  // forever. The row is held by reference, which is fine for table rows because they live as long
  // as the program.
  b->resetRig = [weak, world, layer, &d] {
    if (auto s = std::static_pointer_cast<SoftBlock>(weak.lock())) buildBody(*s, d, world.lock(), layer.lock());
  };
  b->resetRig();
  if (!row.base.empty()) b->makeVariant(row.turn);
  return b;
}

namespace {
const bool registered = [] {
  for (const auto& row : kSoftBlocks)
    Registry::instance().addRig(std::string(row.name), [&row](Environment& env, const Args& a) -> Results {
      return {levelObjectHandle(loadSoftBlock(env, row, LevelRigArgs::from(a)))};
    });
  return true;
}();
}  // namespace

}  // namespace game
