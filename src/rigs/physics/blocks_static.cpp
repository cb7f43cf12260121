/*
 * Registers a rig for each static block row and sends it down one of two paths. Rows with a body
 * become a StaticBlock, whose reset closure builds the body at load and again at each reset; its
 * hits go through staticRule and are applied by carryOut. Bodyless rows become a plain sprite that
 * is set up once.
 */
#include "rigs/physics/blocks_static.hpp"

#include "code/elements/environment.hpp"
#include "code/elements/registry.hpp"
#include "code/res/sprite_decks.hpp"
#include "code/util/random.hpp"
#include "engine/gfx/quad_list_deck.hpp"
#include "shell/constants/game_constants.hpp"

namespace game {

void StaticBlock::hit(const Hit& h, eng::Contact* contact) {
  if (def) carryOut(staticRule(*def, isDestroyed(), h), contact);
}

namespace {

void buildBody(StaticBlock& b, const StaticBlockDef& d, const std::shared_ptr<GameplayWorld>& world,
               const std::shared_ptr<Layer>& layer) {
  b.destroy();
  // Cleared on each rebuild, since staticRule returns an empty outcome for a destroyed block.
  b.physics->destroyed = false;
  b.setDeck(spriteDeck(std::string(d.deck)));
  b.setIndex(static_cast<unsigned>(d.picture));
  b.physics->setWorld(world);
  b.physics->setBodyType(d.dynamic ? eng::BodyType::Dynamic : eng::BodyType::Static);
  b.setLayer(layer);
  b.settleBody(1, d.startsAwake);
  b.physics->setLoc(b.spawnPoint().x, b.spawnPoint().y);
  if (d.family != StaticFamily::Triangle) b.state = PHYSICS_OBSTACLE_STATE_NORMAL;
  // A triangle row is shaped by its three outline points; its width and height do not reach the
  // fixture. Other rows get a rectangle of their width and height.
  auto f = d.triangle ? b.physics->addPolygon({d.triangle->begin(), d.triangle->end()})
                      : b.physics->addRect({d.width, d.height});
  f->setFilter(PHYSICS_CATEGORY_OBSTACLE_HARD, PHYSICS_MASK_OBSTACLE);
  f->fixture->setDensity(1);
  f->fixture->setFriction(d.friction);
  f->fixture->setRestitution(d.restitution);
  std::weak_ptr<Element> weak = b.self();
  // Both phases are needed: a beam burns in pre-solve, while the contact can still be disabled,
  // and knock or landing sounds are chosen in post-solve from the impulse. The short girder skips
  // this but still gets the kill callback below.
  if (d.hasHandler)
    b.onContact(f, eng::ContactPhase::PreSolve | eng::ContactPhase::PostSolve,
                [](PhysicsActor& self, eng::ContactPhase phase, PhysicsFixture&, PhysicsFixture* other,
                   eng::Contact& c) { static_cast<StaticBlock&>(self).hit(hitOf(phase, other, c), &c); });
  // Only the cheat anvil removes a static block; explosions and iron balls find no callback.
  f->onKill = [weak] {
    Hit h;
    h.kind = HitKind::Kill;
    if (auto s = std::static_pointer_cast<StaticBlock>(weak.lock())) s->hit(h, nullptr);
  };
}

}  // namespace

std::shared_ptr<StaticBlock> loadStaticBlock(Environment& env, const StaticBlockDef& row, const LevelRigArgs& a) {
  const auto& d = staticBase(row);
  auto b = makePhysicsActor<StaticBlock>(env, {a.world, false});
  b->def = &d;
  b->setSpawnPoint(a.x, a.y);
  // Beams are the one family for which staticRule names a fire effect, so the others pass an empty
  // name.
  const std::string_view fire = d.family == StaticFamily::Beam ? "fire" : "";
  b->makeParts(env, a.layer, {fire}, {d.knockSound, d.landSound}, false);
  std::weak_ptr<Element> weak = b;
  std::weak_ptr<GameplayWorld> world = a.world;
  std::weak_ptr<Layer> layer = a.layer;
  b->resetRig = [weak, world, layer, &d] {
    if (auto s = std::static_pointer_cast<StaticBlock>(weak.lock())) buildBody(*s, d, world.lock(), layer.lock());
  };
  b->resetRig();
  // The body was built from the base row, so the turn comes from the requested row and is applied
  // last.
  if (!row.base.empty()) b->makeVariant(row.turn);
  return b;
}

std::shared_ptr<SolidBlock> loadSolidBlock(Environment& env, const StaticBlockDef& d, const LevelRigArgs& a) {
  auto s = env.add(Element::make<SolidBlock>());
  s->setDeck(spriteDeck(std::string(d.deck)));
  // Drawn once: a restart keeps the picture (solid blocks have no reset).
  const int pick = d.pictureCount > 1 ? static_cast<int>(Random::instance().randomInt(0, d.pictureCount - 1)) : 0;
  // Picture 0 stays index 0 whatever was picked. With three pictures the pick is 0 to 2, added to
  // the first index.
  s->setIndex(static_cast<unsigned>(d.picture ? d.picture + pick : 0));
  s->setPriority(d.priority);
  s->setLayer(a.layer);
  s->setLoc(a.x, a.y);
  return s;
}

namespace {
const bool registered = [] {
  for (const auto& row : kStaticBlocks)
    Registry::instance().addRig(std::string(row.name), [&row](Environment& env, const Args& a) -> Results {
      const auto args = LevelRigArgs::from(a);
      if (row.bodyless()) return {levelObjectHandle(loadSolidBlock(env, row, args))};
      return {levelObjectHandle(loadStaticBlock(env, row, args))};
    });
  return true;
}();
}  // namespace

}  // namespace game
