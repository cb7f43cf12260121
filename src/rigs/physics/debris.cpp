/*
 * Throws short-lived pieces into the level and pays out booty. Pork, booty and fur all go through
 * piece(), which builds the body, throws it and counts its contacts; at the third it destroys the
 * body, untracks the sprite, runs the caller's `last` callback and releases the element. Booty
 * uses that callback to add coins or score, so nothing is credited before the piece is gone. The
 * small explosion is separate: a plain physics actor with its own contact rule and no bounce
 * count.
 */
#include "rigs/physics/debris.hpp"

#include "code/content/content_factories.hpp"
#include "code/elements/environment.hpp"
#include "code/elements/registry.hpp"
#include "code/kinds/sound.hpp"
#include "code/res/sprite_decks.hpp"
#include "code/util/random.hpp"
#include "engine/gfx/quad_list_deck.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/level/gameplay_level.hpp"
#include "rigs/level/gameplay_world.hpp"
#include "rigs/level/level_rig_args.hpp"
#include "rigs/level/physics_units.hpp"
#include "rigs/level/score_popup.hpp"
#include "shell/constants/game_constants.hpp"

namespace game {
namespace {

// A row pays either coins or score, never both; a zero score is what marks a coin. `side` is the
// collision box after scaling: the 10 coin is drawn at 0.5 and gets a box of 64 * 0.5 = 32.
struct BootyKind {
  int picture;
  double scale, side;
  int coins, score;
  const char* sound;
};

BootyKind bootyKind(int kind) {
  switch (kind) {
    case BOOTY_COIN_10: return {SD_GAMEPLAY_COIN, 0.5, 32, 10, 0, "resources/sound/Coin_3.L.wav"};
    case BOOTY_COIN_20: return {SD_GAMEPLAY_COIN, 0.75, 48, 20, 0, "resources/sound/Coin_3.L.wav"};
    case BOOTY_COIN_50: return {SD_GAMEPLAY_COIN, 1, 64, 50, 0, "resources/sound/Coin_3.L.wav"};
    case BOOTY_GEM_SMALL: return {SD_GAMEPLAY_GEM_SMALL, 1, 64, 0, GEM_SMALL_SCORE, "resources/sound/GemPickup.wav"};
    case BOOTY_GEM_MED: return {SD_GAMEPLAY_GEM_MED, 1, 64, 0, GEM_MED_SCORE, "resources/sound/GemPickup.wav"};
    // The large gem has no case of its own, so any value not listed above also ends here. Random
    // kinds must therefore go through resolveBooty first.
    default: return {SD_GAMEPLAY_GEM_LARGE, 1, 64, 0, GEM_LARGE_SCORE, "resources/sound/GemPickup.wav"};
  }
}

std::int64_t draw(std::int64_t lo, std::int64_t hi) { return Random::instance().randomInt(lo, hi); }

// How a piece differs from the pork piece: fur is drawn below the blocks, stays out of the tracked
// set and is thrown more gently.
struct PieceStyle {
  int priority = 200;
  bool tracked = true;
  double throwFactor = kDebrisThrow;
};

// The common piece: a bullet box that meets boundaries and ceilings only, thrown up at once. Its
// third begin contact calls `last` with where it was, after it has been destroyed.
std::shared_ptr<Sprite> piece(Environment& env, const DebrisDef& d, int picture, double w, double h, bool awake,
                              std::shared_ptr<Sound> sound, std::function<void(eng::Vec2)> last,
                              PieceStyle style = {}) {
  auto s = makeSpriteWithPhysics(env);
  s->setDeck(spriteDeck("gameplay"));
  s->setIndex(static_cast<unsigned>(picture));
  s->physics->setWorld(d.world);
  s->physics->setBodyType(eng::BodyType::Dynamic);
  s->setLayer(d.layer);
  s->setPriority(style.priority);
  auto& body = *s->physics->body;
  body.setAngularDamping(0);
  body.setActive(true);
  body.setBullet(true);
  s->physics->setLoc(d.x, d.y);
  auto f = s->physics->addRect({w, h});
  f->setFilter(PHYSICS_CATEGORY_PORK, PHYSICS_MASK_PORK);
  // The piece's own light mass: the density that gives it on this box.
  f->fixture->setDensity(kDebrisMass / physics::boxMass(w, h));
  f->fixture->setFriction(1);
  f->fixture->setRestitution(0.3);
  f->fixture->setRestitutionThreshold(kDebrisBounceSpeed);
  body.setAwake(awake);
  if (d.world && style.tracked) d.world->addTrackedObject(s);
  // The handler's captures are const, so the count sits behind a pointer where it can still be
  // raised.
  auto count = std::make_shared<int>(0);
  // The handler is stored on the piece's own fixture; a strong reference here would make the
  // sprite keep itself alive.
  std::weak_ptr<Element> weak = s;
  std::weak_ptr<GameplayWorld> world = d.world;
  std::weak_ptr<Environment> envRef = env.weak_from_this();
  std::weak_ptr<Sound> soundRef = sound;
  f->fixture->setHandler(
      [weak, world, envRef, count, soundRef, last](eng::ContactPhase, eng::Fixture&, eng::Fixture&, eng::Contact&) {
        auto self = std::static_pointer_cast<Sprite>(weak.lock());
        // More contacts can arrive after the third one, and this keeps them from paying the booty
        // twice.
        if (!self || self->physics->destroyed) return;
        ++*count;
        auto bounce = soundRef.lock();
        if (bounce) bounce->play();
        if (*count < 3) return;
        // Read before destroy(), since the callback needs the place and the body is about to go.
        const auto at = self->physics->body->getLoc();
        self->physics->destroy();
        self->physics->destroyed = true;
        if (auto tracked = world.lock()) tracked->removeTrackedObject(self.get());
        if (last) last(at);
        // Spent: the piece leaves the level now, its sound once the last bounce has played.
        if (auto e = envRef.lock()) {
          e->release(*self);
          releaseWhenQuiet(*e, bounce);
        }
      },
      eng::ContactPhase::Begin);
  // Sideways 10 - a runs from 9 to -10, upwards 50 + b from 51 to 80. With the pork factor 0.35
  // that is 3.15 to -3.5 across and 17.85 to 28 up, so a piece always starts upwards.
  const double a = static_cast<double>(draw(1, 20)), b = static_cast<double>(draw(1, 30));
  body.applyLinearImpulse((10 - a) * style.throwFactor, (50 + b) * style.throwFactor);
  return s;
}

}  // namespace

std::shared_ptr<Sprite> loadPork(Environment& env, const DebrisDef& d) {
  auto sound = makeSound(env, "resources/sound/Wolf_Impact_Soft_4.L.wav");
  sound->setVolume(0.35);
  // Relies on every sprite index from SPAM to SAUSAGE being a pork picture.
  const int picture = static_cast<int>(draw(SD_GAMEPLAY_PORK_SPAM, SD_GAMEPLAY_PORK_SAUSAGE));
  return piece(env, d, picture, 58, 32, false, sound, nullptr);
}

// The order of the checks matters: if the first draw lands on the random coin or random gem kind,
// a later line resolves it. A definite kind passes through without using up a random number.
int resolveBooty(int kind) {
  if (kind == BOOTY_ANYTHING_RANDOM) kind = static_cast<int>(draw(2, BOOTY_TYPES));
  if (kind == BOOTY_COIN_RANDOM) kind = static_cast<int>(draw(BOOTY_COIN_10, BOOTY_COIN_50));
  if (kind == BOOTY_GEM_RANDOM) kind = static_cast<int>(draw(BOOTY_GEM_SMALL, BOOTY_GEM_LARGE));
  return kind;
}

std::shared_ptr<Sprite> loadBooty(Environment& env, const DebrisDef& d, int kind) {
  const auto k = bootyKind(resolveBooty(kind));
  auto sound = makeSound(env, k.sound);
  sound->setVolume(0.35);
  // Made together with the gem, not at the third bounce, and kept alive by the callback until
  // then. Coins show no number and get none.
  std::shared_ptr<ScorePopup> popup = k.score ? loadScorePopup(env, {d.layer}) : nullptr;
  std::weak_ptr<Environment> envRef = env.weak_from_this();
  auto s = piece(env, d, k.picture, k.side, k.side, true, sound, [envRef, popup, k](eng::Vec2 at) {
    auto e = envRef.lock();
    auto* level = e ? gameplayLevelOf(*e) : nullptr;
    // With the environment or the level gone there is nobody to credit, and the piece simply
    // disappears.
    if (!level) return;
    if (k.score) {
      popup->popup(at.x, at.y, k.score);
      level->addScore(k.score);
      e->release(*popup);  // its one number is in flight on its own
    } else {
      level->addCoins(k.coins);
    }
  });
  s->setScl(k.scale, k.scale);
  return s;
}

// The collision box for each fur picture; any index not listed gets 48 x 48.
eng::Vec2 furSize(int picture) {
  switch (picture) {
    case SD_GAMEPLAY_FUR_BONE: return {48, 24};
    case SD_GAMEPLAY_FUR_HAT: return {48, 36};
    case SD_GAMEPLAY_FUR_EYE: return {24, 24};
    case SD_GAMEPLAY_FUR_TONGUE: return {32, 53};
    default: return {48, 48};
  }
}

std::shared_ptr<Sprite> loadFur(Environment& env, const DebrisDef& d, int picture) {
  const auto size = furSize(picture);
  // No sound and no callback: fur bounces silently and pays nothing. Being untracked, it is never
  // added to the world's tracked set.
  return piece(env, d, picture, size.x, size.y, true, nullptr, nullptr, {21, false, kFurThrow});
}

std::shared_ptr<PhysicsActor> loadSmallExplosion(Environment& env, const DebrisDef& d) {
  auto o = makePhysicsActor<PhysicsActor>(env, {d.world, false});
  o->physics->setBodyType(eng::BodyType::Dynamic);
  o->setLayer(d.layer);
  auto& body = *o->physics->body;
  body.setAngularDamping(0);
  body.setActive(true);
  body.setAwake(false);
  body.setBullet(false);
  o->physics->setLoc(d.x, d.y);
  auto f = o->physics->addCircle(0, 0, kSmallExplosionRadius);
  f->setFilter(PHYSICS_CATEGORY_OBSTACLE_HARD, PHYSICS_MASK_OBSTACLE);
  f->fixture->setDensity(1);
  f->fixture->setFriction(0.5);
  f->fixture->setRestitution(0.1);
  // Explicit mass data comes after the fixture and its density, because both feed the mass a body
  // would otherwise compute.
  body.setMassData(1, 1);
  o->state = PHYSICS_OBSTACLE_STATE_NORMAL;
  // The wolf and the enemies pass through; everything else meets a hard obstacle.
  o->onContact(
      f, eng::ContactPhase::PreSolve | eng::ContactPhase::PostSolve,
      [](PhysicsActor&, eng::ContactPhase phase, PhysicsFixture&, PhysicsFixture*, eng::Contact& c) {
        // The contact has to be switched off before the solver runs; by post-solve the push has
        // already been applied, so that phase does nothing.
        if (phase == eng::ContactPhase::PreSolve) c.setEnabled(false);
      },
      static_cast<std::uint16_t>(PHYSICS_CATEGORY_WOLF | PHYSICS_CATEGORY_ENEMY));
  return o;
}

namespace {
const bool registered = [] {
  Registry::instance().addRig("physics-pork", [](Environment& env, const Args& a) -> Results {
    const auto l = LevelRigArgs::from(a);
    loadPork(env, {l.layer, l.world, l.x, l.y});
    return {};
  });
  Registry::instance().addRig("physics-booty", [](Environment& env, const Args& a) -> Results {
    const auto l = LevelRigArgs::from(a);
    // The fifth argument is the booty kind here, although LevelRigArgs::from reads the same
    // position as the camera fitter. When it is missing or not a number, the kind is drawn at
    // random.
    const int kind = a.size() > 4 && a[4].isNumber() ? static_cast<int>(a[4].asNumber()) : BOOTY_ANYTHING_RANDOM;
    loadBooty(env, {l.layer, l.world, l.x, l.y}, kind);
    return {};
  });
  Registry::instance().addRig("physics-fur", [](Environment& env, const Args& a) -> Results {
    const auto l = LevelRigArgs::from(a);
    const int picture = a.size() > 4 && a[4].isNumber() ? static_cast<int>(a[4].asNumber()) : 0;
    return {lua::Value(contentHandle(loadFur(env, {l.layer, l.world, l.x, l.y}, picture)))};
  });
  Registry::instance().addRig("physics-explosion-small", [](Environment& env, const Args& a) -> Results {
    const auto l = LevelRigArgs::from(a);
    return {levelObjectHandle(loadSmallExplosion(env, {l.layer, l.world, l.x, l.y}))};
  });
  return true;
}();
}  // namespace

}  // namespace game
