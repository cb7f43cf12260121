#include "rigs/physics/blocks_breakable.hpp"

#include "code/elements/registry.hpp"
#include "code/res/sprite_decks.hpp"
#include "code/util/random.hpp"
#include "engine/gfx/quad_list_deck.hpp"
#include "shell/constants/game_constants.hpp"

namespace game {

void BreakableBlock::crack() {
  BlockOutcome o;
  o.action = BlockOutcome::Action::Crack;
  o.crackedPicture = true;
  if (def && def->name == "physics-brick-big") o.effects[0] = def->crackFx;
  carryOut(o, nullptr);
}

void BreakableBlock::hit(const Hit& h, eng::Contact* contact) {
  if (!def) return;
  carryOut(breakableRule(*def, state == PHYSICS_OBSTACLE_STATE_CRACKED, isDestroyed(), h), contact);
}

namespace {

void buildBody(BreakableBlock& b, const BreakableBlockDef& d, const std::shared_ptr<GameplayWorld>& world,
               const std::shared_ptr<Layer>& layer, int intact) {
  b.physics->destroyed = false;
  b.setDeck(spriteDeck(std::string(d.deck)));
  b.setIndex(static_cast<unsigned>(intact));
  // The picture covers the body: the big brick draws the 64-unit brick's pictures on its 128-unit
  // body, so they are scaled up (every other picture already has its body's size).
  if (!d.triangle && b.deck())
    if (const auto r = b.deck()->bounds(static_cast<unsigned>(intact)); r && r->width() > 0 && r->height() > 0)
      b.setScl(d.width / r->width(), d.height / r->height());
  b.physics->setWorld(world);
  b.physics->setBodyType(eng::BodyType::Dynamic);
  b.setLayer(layer);
  // The member's mass (2 for ice); the fixture's density below sets the mass again from its area,
  // as for every member.
  b.settleBody(1, d.startsAwake, d.mass);
  b.physics->setLoc(b.spawnPoint().x, b.spawnPoint().y);
  auto f = d.triangle ? b.physics->addPolygon({d.triangle->begin(), d.triangle->end()})
                      : b.physics->addRect({d.width, d.height});
  f->setFilter(PHYSICS_CATEGORY_OBSTACLE_HARD, PHYSICS_MASK_OBSTACLE);
  f->fixture->setDensity(1);
  f->fixture->setFriction(d.friction);
  f->fixture->setRestitution(d.restitution);
  b.state = PHYSICS_OBSTACLE_STATE_NORMAL;
  std::weak_ptr<Element> weak = b.self();
  b.onContact(
      f, eng::ContactPhase::PreSolve | eng::ContactPhase::PostSolve,
      [](PhysicsActor& self, eng::ContactPhase phase, PhysicsFixture&, PhysicsFixture* other, eng::Contact& c) {
        static_cast<BreakableBlock&>(self).hit(hitOf(phase, other, c), &c);
      },
      d.wolfAndEnemyFilter ? std::optional<std::uint16_t>(PHYSICS_CATEGORY_WOLF | PHYSICS_CATEGORY_ENEMY)
                           : std::nullopt);
  if (!d.hasCallbacks) return;
  auto callout = [weak](HitKind kind) {
    return [weak, kind] {
      Hit h;
      h.kind = kind;
      if (auto s = std::static_pointer_cast<BreakableBlock>(weak.lock())) s->hit(h, nullptr);
    };
  };
  f->onExplosion = callout(HitKind::Explosion);
  f->onKill = callout(HitKind::Kill);
  f->onIronBall = f->onKill;
}

std::shared_ptr<BreakableBlock> loadRow(Environment& env, const BreakableBlockDef& d, const LevelRigArgs& a) {
  auto b = makePhysicsActor<BreakableBlock>(env, {a.world, false});
  b->def = &d;
  b->setSpawnPoint(a.x, a.y);
  b->makeParts(env, a.layer, {d.breakFx, d.burnFx, d.crackFx, d.blastFx}, {d.crackSound, d.breakSound, d.knockSound});
  // The bricks draw one of their two pictures once, and keep it through every reset.
  const bool second = d.twoPictures && Random::instance().randomInt(0, 1) == 1;
  const int intact = d.intact + (second ? 1 : 0);
  b->crackedPicture = second && d.crackedSecond ? d.crackedSecond : d.cracked;
  std::weak_ptr<Element> weak = b;
  std::weak_ptr<GameplayWorld> world = a.world;
  std::weak_ptr<Layer> layer = a.layer;
  if (d.family == BreakableFamily::BigBrick) {
    // Built once, with no reset: it stays tracked and a restart leaves it as play left it.
    buildBody(*b, d, a.world, a.layer, intact);
    return b;
  }
  b->resetRig = [weak, world, layer, &d, intact] {
    auto s = std::static_pointer_cast<BreakableBlock>(weak.lock());
    if (!s) return;
    s->destroy();
    buildBody(*s, d, world.lock(), layer.lock(), intact);
  };
  b->resetRig();
  return b;
}

}  // namespace

std::shared_ptr<BreakableBlock> loadBreakableBlock(Environment& env, const BreakableBlockDef& row,
                                                   const LevelRigArgs& args) {
  auto b = loadRow(env, breakableBase(row), args);
  if (!row.base.empty()) b->makeVariant(row.turn);
  return b;
}

namespace {
const bool registered = [] {
  for (const auto& row : kBreakableBlocks)
    Registry::instance().addRig(std::string(row.name), [&row](Environment& env, const Args& a) -> Results {
      return {levelObjectHandle(loadBreakableBlock(env, row, LevelRigArgs::from(a)))};
    });
  return true;
}();
}  // namespace

}  // namespace game
