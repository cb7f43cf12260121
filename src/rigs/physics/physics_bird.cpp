/*
 * Builds a bird sprite with a looping flipbook and a body that is destroyed at its first contact.
 * loadBird picks a kind, takes its frames and box from kBirdKinds, sets up the body and puts a
 * contact handler on its fixture. That handler emits dust at the other object, destroys the bird's
 * physics and marks it destroyed, so later contacts do nothing.
 */
#include "rigs/physics/physics_bird.hpp"

#include "code/elements/environment.hpp"
#include "code/elements/registry.hpp"
#include "code/error.hpp"
#include "code/kinds/gfx_kinds.hpp"
#include "code/kinds/particle_effect.hpp"
#include "code/mixins/flash_anim.hpp"
#include "code/util/random.hpp"
#include "engine/log.hpp"
#include "rigs/level/level_rig_args.hpp"
#include "rigs/particles/particle_effects.hpp"
#include "shell/constants/game_constants.hpp"

namespace game {

std::shared_ptr<Bird> loadBird(Environment& env, const BirdDef& def) {
  if (!def.layer || !def.world) raise("physics-bird needs the layer and the physics world it flies in");
  auto b = std::make_shared<Bird>();
  // A kind out of range is replaced before it becomes an index, so the lookup below stays inside
  // the table: kind 4 reads row 3, frames 47 to 50 and a box of 68 by 18.
  b->kind = def.kind && *def.kind >= BIRD_TUCAN && *def.kind <= BIRD_DUCK
                ? *def.kind
                : static_cast<int>(Random::instance().randomInt(BIRD_TUCAN, BIRD_DUCK));
  const BirdKindRow& k = kBirdKinds[b->kind - BIRD_TUCAN];
  auto s = makeSpriteWithAnimAndPhysics(env);
  b->sprite = s;
  s->setDeck(s->flash->loadFlashFlipbookAnim("resources/PQGameplayFlipbook.fla.lua", k.first, k.last).front());
  s->flash->setMode(eng::PlayMode::Loop);
  s->flash->start();
  s->physics->setWorld(def.world);
  s->physics->setBodyType(eng::BodyType::Dynamic);
  s->setLayer(def.layer);
  auto& body = *s->physics->body;
  body.setAngularDamping(0);
  body.setActive(true);
  body.setAwake(false);
  body.setBullet(false);
  auto f = s->physics->addRect({k.width, k.height});
  f->setFilter(PHYSICS_CATEGORY_BIRD, PHYSICS_MASK_BIRD);
  f->fixture->setDensity(1);
  f->fixture->setFriction(1);
  f->fixture->setRestitution(0.4);
  // Once: a force of (0, -1000 g), g the first value of the world's gravity (its x, 0 in a level).
  body.applyForce(0, -1000 * def.world->getGravity().x);
  b->dust = loadParticleEffect(env, "particles-dustcloud");
  b->dust->setLayer(def.layer);
  std::weak_ptr<Sprite> weak = s;
  std::weak_ptr<ParticleEffect> dust = b->dust;
  // The captures are weak because the handler hangs on the bird's own fixture, and a strong
  // pointer could keep the bird alive through itself.
  f->fixture->setHandler(
      [weak, dust](eng::ContactPhase, eng::Fixture&, eng::Fixture& other, eng::Contact& c) {
        eng::logLine("collide!");
        auto bird = weak.lock();
        if (!bird || !bird->physics || bird->physics->destroyed) return;
        // Disabled before the solve, the contact gives no bounce in this step.
        c.setEnabled(false);
        // With no game fixture or no sprite behind the other side there is no puff, but the bird
        // still goes.
        if (auto theirs = PhysicsFixture::of(other))
          if (auto owner = std::dynamic_pointer_cast<Sprite>(theirs->object.lock()))
            if (auto d = dust.lock()) d->emit(owner->getLoc().x, owner->getLoc().y);
        bird->physics->destroy();
        bird->physics->destroyed = true;
      },
      eng::ContactPhase::PreSolve, std::nullopt);
  return b;
}

namespace {
const bool registered = [] {
  // physics-bird(kind, layer, world): the layer and world stand in for the scene's shared names
  // `layer` and `b2dWorld`, which no scene provides.
  Registry::instance().addRig("physics-bird", [](Environment& env, const Args& a) -> Results {
    BirdDef def;
    // A first argument that is no number leaves the kind open, and loadBird draws one.
    if (!a.empty() && a[0].isNumber()) def.kind = static_cast<int>(a[0].asNumber());
    if (a.size() > 1) def.layer = layerOf(a[1]);
    if (a.size() > 2) def.world = gameplayWorldOf(a[2]);
    auto b = loadBird(env, def);
    return {lua::Value(lua::Handle::of("Sprite", b->sprite))};
  });
  return true;
}();
}  // namespace

}  // namespace game
