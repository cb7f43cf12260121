/*
 * Builds the things the wolf collects in a level: gems, chests, the secret star, coins and
 * power-ups. Each carries a static sensor, and `onWolfTouch` ties a handler to it that marks the
 * object as used and passes on the reward. Work that takes time or creates objects is left to a
 * coroutine: a chest's handler only notes the place, and its loop acts on a later frame. Gems,
 * treasure chests and the star also hook `rebuild` to `resetRig`, which makes a fresh sensor and
 * therefore ties the handler anew.
 */
#include "rigs/gameplay/pickups.hpp"

#include <algorithm>

#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "code/elements/registry.hpp"
#include "code/elements/scene.hpp"
#include "code/kinds/gfx_kinds.hpp"
#include "code/mixins/flash_anim.hpp"
#include "code/res/sprite_decks.hpp"
#include "code/util/random.hpp"
#include "engine/anim/seek_move.hpp"
#include "engine/gfx/quad_list_deck.hpp"
#include "engine/log.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/gameplay/hud_counters.hpp"
#include "rigs/gameplay/results_texts.hpp"
#include "rigs/level/gameplay_level.hpp"
#include "rigs/level/level_rig_args.hpp"
#include "rigs/level/score_popup.hpp"
#include "rigs/menu/menu_kit.hpp"
#include "rigs/physics/debris.hpp"
#include "rigs/physics/physics_wolf.hpp"
#include "shell/constants/game_constants.hpp"
#include "shell/game_state.hpp"
#include "shell/scene_events.hpp"

namespace game {
namespace {

constexpr const char* kFlipbook = "resources/PQGameplayFlipbook.fla.lua";
constexpr const char* kGemSound = "resources/sound/Collect_Gem_4.L.wav";
constexpr const char* kChestSound = "resources/sound/Wolf_Impact_Wood_1.L.wav";

// A fixture without a type counts as not the wolf.
bool isWolf(const PhysicsFixture* other) { return other && other->isType(PHYSICS_TYPE_WOLF).value_or(false); }

void showFrames(Sprite& s, int first, int last) {
  auto decks = s.flash->loadFlashFlipbookAnim(kFlipbook, first, last);
  // Without the flipbook's art the list is empty and the sprite keeps the deck it had.
  if (!decks.empty()) s.setDeck(decks.front());
}

void showPicture(Sprite& s, const char* deck, int index) {
  s.setDeck(spriteDeck(deck));
  s.setIndex(static_cast<unsigned>(index));
}

// The gem's glint: frame 1 for 2 to 5 s, then its five frames once.
eng::Task<> gemRest(std::shared_ptr<Gem> g) {
  if (g->flash->loaded()) g->flash->setAnimFrame(1);
  // A random draw of 0.5 waits 3.5 s; the spread keeps gems loaded together from glinting in step.
  const double pause = 2 + 3 * Random::instance().uniform();
  std::weak_ptr<Gem> weak = g;
  // The strong pointer is dropped before the wait, or the sleeping coroutine would keep a removed
  // gem alive for seconds.
  g.reset();
  co_await eng::waitSeconds(pause);
  if (auto q = weak.lock()) q->glint->goTo(q->shine);
}

eng::Task<> gemShine(std::shared_ptr<Gem> g) {
  std::weak_ptr<Gem> weak = g;
  if (g->flash->loaded()) {
    g->flash->setMode(eng::PlayMode::Once);
    g->flash->setSpeed(1);
    g->flash->setAnimSpan(1, 5);
    g->flash->start();
  }
  g.reset();
  for (;;) {
    auto q = weak.lock();
    if (!q) co_return;
    // A gem without its art leaves the loop at once and goes back to rest, so the cycle goes on
    // without a picture.
    if (!q->flash->loaded() || !q->flash->isBusy()) break;
    // Released for the wait and locked anew on the next frame, so the loop ends when the gem is
    // gone.
    q.reset();
    co_await eng::nextFrame();
  }
  if (auto q = weak.lock()) q->glint->goTo(q->rest);
}

// The chest's spill: once a frame, the contents thrown out at the spill point in one frame.
eng::Task<> spillLoop(std::weak_ptr<TreasureChest> weak) {
  for (;;) {
    co_await eng::nextFrame();
    auto c = weak.lock();
    if (!c) co_return;
    if (!c->spillAt || !c->env) continue;
    const eng::Vec2 at = *c->spillAt;
    // Cleared before the pieces are made, so one opening spills once.
    c->spillAt.reset();
    c->sound->play();
    // A copy, so the loop does not depend on the chest's own list while new objects are being
    // loaded.
    const std::vector<int> contents = c->contents;
    for (int kind : contents) loadBooty(*c->env, {c->layer.lock(), c->world(), at.x, at.y}, kind);
  }
}

// The coin's flip: its width to 0 and back, 0.5 s a turn, until it is taken.
eng::Task<> flipLoop(std::weak_ptr<CoinPickup> weak) {
  for (;;) {
    std::shared_ptr<eng::AttrTween> half;
    if (auto c = weak.lock()) {
      half = eng::seekScl(*ctx().actions, c, 0, 1, 0.25, eng::Ease::SoftEaseOut);
      // Kept on the coin so that the touch handler can stop the half turn in progress.
      c->flip = half;
    } else {
      co_return;
    }
    co_await eng::waitFor(half);
    if (auto c = weak.lock()) {
      half = eng::seekScl(*ctx().actions, c, 1, 1, 0.25, eng::Ease::SoftEaseIn);
      c->flip = half;
    } else {
      co_return;
    }
    co_await eng::waitFor(half);
  }
}

}  // namespace

// --- Base ---

std::shared_ptr<PhysicsFixture> Pickup::resetIcon() {
  // The old body and sensor go first, then the flag is cleared and `setWorld` gives a new body;
  // `body` may only be taken after that. Handlers tied to the old sensor do not carry over.
  destroy();
  physics->destroyed = false;
  physics->setWorld(world());
  physics->setBodyType(eng::BodyType::Static);
  setLayer(layer.lock());
  auto& body = *physics->body;
  body.setMassData(1, 1);
  body.setActive(true);
  body.setAwake(true);
  body.setBullet(false);
  physics->setLoc(x, y);
  sensor = physics->addRect({kSensorSize, kSensorSize});
  sensor->setFilter(PHYSICS_CATEGORY_POWERUP, PHYSICS_MASK_POWERUP);
  // A sensor reports the touch without pushing the wolf off its flight.
  sensor->fixture->setSensor(true);
  return sensor;
}

// Without a fixture the current `sensor` is used, so it must exist by then. Only the begin of a
// contact counts; staying inside does not call `fn` again.
void Pickup::onWolfTouch(std::function<void()> fn, std::shared_ptr<PhysicsFixture> fixture) {
  onContact(
      fixture ? fixture : sensor, eng::ContactPhase::Begin,
      [fn = std::move(fn)](PhysicsActor&, eng::ContactPhase, PhysicsFixture&, PhysicsFixture* other, eng::Contact&) {
        if (isWolf(other)) fn();
      });
}

// --- Gems ---

const std::vector<GemDef>& gemTable() {
  // Columns: rig name, kind for the coin counter, first and last flipbook frame, points. Gems and
  // the registered loaders keep references to these rows, so the list must not change after it is
  // built.
  static const std::vector<GemDef> rows = {
      {"gameplay-gem-small", "small", 234, 238, GEM_SMALL_SCORE},
      {"gameplay-gem-med", "med", 204, 208, GEM_MED_SCORE},
      {"gameplay-gem-large", "large", 216, 220, GEM_LARGE_SCORE},
      {"gameplay-gem-jumbo", "jumbo", 210, 214, GEM_JUMBO_SCORE},
  };
  return rows;
}

void Gem::rebuild() {
  resetIcon();
  showFrames(*this, def->firstFrame, def->lastFrame);
  flash->setAnimFrame(1);
  setPriority(0);
  // Weak, because the gem holds this handler through its own fixture.
  std::weak_ptr<Gem> weak = std::static_pointer_cast<Gem>(self());
  onWolfTouch([weak] {
    if (auto g = weak.lock()) g->collect();
  });
}

void Gem::collect() {
  // Several contacts can begin before the gem is gone; only the first one scores.
  if (isDestroyed()) return;
  auto* level = env ? gameplayLevelOf(*env) : nullptr;
  // Read before `destroy`, since the popup is placed afterwards.
  const eng::Vec2 at = location();
  if (level) level->emitEffect("sparkles", at.x, at.y);
  sound->play();
  destroy();
  if (auto c = coins.lock()) c->addGameplayGem(std::string(def->kind), 1);
  popup->popup(at.x, at.y, def->points);
  // The counter and the level are separate: with no coin counter left the points still go to the
  // level's score.
  if (level) level->addScore(def->points);
}

std::shared_ptr<Gem> loadGem(Environment& env, const GemDef& def, const GemLoad& load) {
  // A copy of the arguments with `animated` forced on, as the glint needs the flipbook whatever
  // the caller passed.
  PickupDef p = load.pickup;
  p.animated = true;
  auto g = makePickup<Gem>(env, p);
  g->def = &def;
  g->env = &env;
  g->coins = load.coins;
  g->popup = loadScorePopup(env, {p.layer});
  if (auto* level = gameplayLevelOf(env)) level->setEffectLayer("sparkles", p.layer);
  g->sound = makeSound(env, kGemSound);
  g->sound->setVolume(0.25);
  std::weak_ptr<Gem> weak = g;
  g->resetRig = [weak] {
    if (auto s = weak.lock()) s->rebuild();
  };
  // Runs after `def` is set, since it reads the frames from there.
  g->rebuild();
  g->glint = makeStateMachine(env);
  // Both states are made before the first `goTo`, because each script sends the machine to the
  // other one. `fn = fn` makes a plain copy of the structured binding for the lambda to hold.
  for (auto [state, fn] : {std::pair{&g->rest, &gemRest}, std::pair{&g->shine, &gemShine}}) {
    *state = g->glint->newState();
    (*state)->script([weak, fn = fn]() -> eng::Task<> {
      if (auto s = weak.lock()) return fn(s);
      // A gem that is gone gives a task that ends at once, as the script must return one.
      return []() -> eng::Task<> { co_return; }();
    });
  }
  g->glint->goTo(g->rest);
  return g;
}

// --- Treasure chest ---

std::vector<int> treasureContents(const lua::Value& properties) {
  // This order, not that of the map's table, is the order of the pieces: {coin10 = 2, smallgem =
  // "1"} gives one small gem, then two 10 coins.
  static const std::pair<const char*, int> kOrder[] = {
      {"anything", BOOTY_ANYTHING_RANDOM}, {"anygem", BOOTY_GEM_RANDOM},  {"smallgem", BOOTY_GEM_SMALL},
      {"medgem", BOOTY_GEM_MED},           {"largegem", BOOTY_GEM_LARGE}, {"anycoin", BOOTY_COIN_RANDOM},
      {"coin10", BOOTY_COIN_10},           {"coin20", BOOTY_COIN_20},     {"coin50", BOOTY_COIN_50},
  };
  std::vector<int> out;
  if (!properties.isTable()) return out;
  for (const auto& [name, kind] : kOrder) {
    const lua::Value& v = properties.field(name);
    double n = 0;
    if (v.isNumber()) {
      n = v.asNumber();
    } else if (v.isString()) {
      try {
        // Text counts too: "3" gives 3. `stod` throws on text that does not start with a number or
        // is out of range, which then counts as 0.
        n = std::stod(v.asString());
      } catch (const std::exception&) {
        n = 0;
      }
    }
    // A count is a whole number; anything else (negative, not a number) adds nothing, and no map
    // fills a chest with more than a thousand pieces of one kind.
    if (!(n >= 1)) continue;
    // Limited before the cast, as a double too large for an int has no defined result: 2.7 gives 2
    // and 1e12 gives 1000.
    const int count = static_cast<int>(std::min(n, 1000.0));
    for (int i = 0; i < count; ++i) out.push_back(kind);
  }
  return out;
}

bool TreasureChest::setContents(const lua::Value& properties) {
  auto list = treasureContents(properties);
  // Properties that name no contents leave the chest with what it had, which after loading is one
  // random piece.
  if (!list.empty()) contents = std::move(list);
  return true;
}

void TreasureChest::rebuild() {
  resetIcon();
  // `opened` is not cleared here, so a chest rebuilt after its opening shows open and its handler
  // ignores the wolf.
  showPicture(*this, "gameplay2", opened ? SD_GAMEPLAY2_CHEST_OPEN : SD_GAMEPLAY2_CHEST_CLOSED);
  setPriority(1);
  std::weak_ptr<TreasureChest> weak = std::static_pointer_cast<TreasureChest>(self());
  onWolfTouch([weak] {
    auto c = weak.lock();
    if (!c || c->opened) return;
    c->opened = true;
    // Only the place is noted during the contact; `spillLoop` makes the pieces on a later frame,
    // outside the physics callback.
    c->spillAt = c->location();
    showPicture(*c, "gameplay2", SD_GAMEPLAY2_CHEST_OPEN);
  });
}

std::shared_ptr<TreasureChest> loadTreasureChest(Environment& env, const PickupDef& def) {
  auto c = makePickup<TreasureChest>(env, def);
  c->env = &env;
  c->contents = {BOOTY_ANYTHING_RANDOM};
  c->sound = makeSound(env, kChestSound);
  std::weak_ptr<TreasureChest> weak = c;
  c->resetRig = [weak] {
    if (auto s = weak.lock()) s->rebuild();
  };
  c->rebuild();
  c->spiller = makeThread(env);
  c->spiller->run(spillLoop(weak));
  return c;
}

// --- Key chest ---

namespace {

bool keyFound(int id) {
  // Without a game state no key counts as found.
  const GameState* g = menu::state();
  return g && g->acquiredKeys.count(id);
}

// The reveal: the world stands still (the flight does not count the wolf as resting) while the key
// rises a turn, spins two more with sparkles after each, rests and fades; then it is the player's.
eng::Task<> revealKey(std::shared_ptr<TreasureKeyChest> c) {
  // `openAt` must be set; `keyLoop` checks it before calling.
  const eng::Vec2 at = *c->openAt;
  const eng::Vec2 top{at.x, at.y + 180};
  auto* level = c->env ? gameplayLevelOf(*c->env) : nullptr;
  auto world = c->world();
  if (world) {
    world->stop();
    world->isPaused = true;
  }
  c->sound->play();
  auto key = c->key;
  key->setLoc(at.x, at.y);
  key->setColor(1, 1, 1, 1);
  key->setVisible(true);
  c.reset();
  auto& actions = *ctx().actions;
  // Not awaited: the rise runs alongside the first turn and takes the same 0.5 s, so the key is at
  // `top` when the first sparkles appear there.
  eng::moveLoc(actions, key, 0, 180, 0.5, eng::Ease::SoftEaseIn);
  std::shared_ptr<eng::AttrTween> turn = eng::moveRot(actions, key, 360, 0.5, eng::Ease::Linear);
  co_await eng::waitFor(turn);
  if (level) level->emitEffect("sparkles", top.x, top.y);
  turn = eng::moveRot(actions, key, 360, 0.5, eng::Ease::Linear);
  co_await eng::waitFor(turn);
  if (level) level->emitEffect("sparkles", top.x, top.y);
  turn = eng::moveRot(actions, key, 360, 0.5, eng::Ease::SoftEaseIn);
  co_await eng::waitFor(turn);
  if (level) level->emitEffect("sparkles", top.x, top.y);
  // Three turns, this rest and the fade take 0.5 s each, so the world stands still for about 2.5
  // s.
  co_await eng::waitSeconds(0.5);
  std::shared_ptr<eng::AttrTween> fade = eng::seekColor(actions, key, 0, 0, 0, 0, 0.5, eng::Ease::Linear);
  co_await eng::waitFor(fade);
}

eng::Task<> keyLoop(std::weak_ptr<TreasureKeyChest> weak) {
  for (;;) {
    co_await eng::nextFrame();
    auto c = weak.lock();
    if (!c) co_return;
    // `openAt` stays set after the reveal; the id among the acquired keys is what keeps the loop
    // from playing it again.
    if (!c->openAt || keyFound(c->keyId)) continue;
    const int id = c->keyId;
    auto world = c->world();
    // The loop's own pointer keeps the chest alive through the whole reveal and is let go right
    // after.
    co_await revealKey(c);
    c.reset();
    if (GameState* g = menu::state()) {
      // The key is credited before the world moves again, so play resumes with it already owned.
      g->acquiredKeys.insert(id);
      g->keys += 1;
    }
    if (world) {
      world->start();
      world->isPaused = false;
    }
  }
}

}  // namespace

bool TreasureKeyChest::setKeyIndex(int id) {
  keyId = id;
  // Id 0 means no key, so that chest shows open and gives nothing; so does one whose key the
  // player already has.
  opened = keyId == 0 || keyFound(keyId);
  showPicture(*this, "gameplay2", opened ? SD_GAMEPLAY2_KEYCHEST_OPEN : SD_GAMEPLAY2_KEYCHEST_CLOSED);
  return true;
}

std::shared_ptr<TreasureKeyChest> loadTreasureKeyChest(Environment& env, const PickupDef& def) {
  auto c = makePickup<TreasureKeyChest>(env, def);
  c->env = &env;
  showPicture(*c, "gameplay2", SD_GAMEPLAY2_KEYCHEST_CLOSED);
  c->setPriority(1);
  c->key = makeSprite(env);
  showPicture(*c->key, "gameplay", SD_GAMEPLAY_KEY);
  c->key->setLayer(def.layer);
  c->key->setLoc(def.x, def.y);
  // Above the chest, which has priority 1, so the key rises in front of it.
  c->key->setPriority(11);
  c->key->setVisible(false);
  if (auto* level = gameplayLevelOf(env)) level->setEffectLayer("sparkles", def.layer);
  c->sound = makeSound(env, kChestSound);
  std::weak_ptr<TreasureKeyChest> weak = c;
  c->onWolfTouch([weak] {
    auto k = weak.lock();
    if (!k || k->opened) return;
    k->opened = true;
    // As with the treasure chest, the handler only records the place and changes the picture;
    // `keyLoop` runs the reveal.
    k->openAt = k->location();
    showPicture(*k, "gameplay2", SD_GAMEPLAY2_KEYCHEST_OPEN);
  });
  c->revealer = makeThread(env);
  c->revealer->run(keyLoop(weak));
  return c;
}

// --- Secret star ---

void SecretStar::rebuild() {
  resetIcon();
  showPicture(*this, "gameplay2", SD_GAMEPLAY2_SECRET_STAR);
  std::weak_ptr<SecretStar> weak = std::static_pointer_cast<SecretStar>(self());
  onWolfTouch([weak] {
    auto s = weak.lock();
    if (!s || s->isDestroyed()) return;
    // Destroyed before the event goes out, so a second contact is turned away above and the scene
    // hears of the secret once.
    s->destroy();
    eng::logLine(results::texts::kSecretEnding);
    if (auto scene = s->env ? s->env->scene() : nullptr) scene->navEvent(events::LEVEL_SECRET);
  });
}

std::shared_ptr<SecretStar> loadSecretStar(Environment& env, const PickupDef& def) {
  auto s = makePickup<SecretStar>(env, def);
  s->env = &env;
  std::weak_ptr<SecretStar> weak = s;
  s->resetRig = [weak] {
    if (auto t = weak.lock()) t->rebuild();
  };
  s->rebuild();
  return s;
}

// --- Coin ---

std::shared_ptr<CoinPickup> loadCoinPickup(Environment& env, const PickupDef& def, std::shared_ptr<CoinCounter> coins) {
  auto c = makePickup<CoinPickup>(env, def);
  showPicture(*c, "gameplay", SD_GAMEPLAY_COIN);
  c->coins = coins;
  std::weak_ptr<CoinPickup> weak = c;
  c->flipper = makeThread(env);
  c->flipper->run(flipLoop(weak));
  c->onWolfTouch([weak] {
    auto p = weak.lock();
    if (!p || p->isDestroyed()) return;
    // The thread stops first, so it cannot begin another half turn once the current tween is
    // stopped.
    p->flipper->stop();
    if (p->flip) p->flip->stop();
    p->destroy();
    // The counter is held weakly; a coin taken after it has gone adds to nothing.
    if (auto k = p->coins.lock()) k->addGameplayCoins(1);
  });
  return c;
}

// --- Power-up pickups ---

const std::vector<PowerPickupDef>& powerPickupTable() {
  // Columns: rig name, animated, still picture, first and last frame, power, whether it stays when
  // spent. Still rows use the picture and animated ones the frames. A row without a power is taken
  // with no effect on the wolf.
  static const std::vector<PowerPickupDef> rows = {
      {"gameplay-powerup-binoculars", false, SD_GAMEPLAY_POWERUP_BINOCULARS, 0, 0, std::nullopt, false},
      {"gameplay-powerup-bowling", false, SD_GAMEPLAY_POWERUP_BOWLING, 0, 0, std::nullopt, false},
      {"gameplay-powerup-caffeine", true, 0, 183, 187, POWER_CAFFEINE, false},
      {"gameplay-powerup-flame", true, 0, 170, 175, POWER_FLAME, true},
      {"gameplay-powerup-pitchfork", false, SD_GAMEPLAY_POWERUP_PITCHFORK, 0, 0, std::nullopt, false},
      {"gameplay-powerup-reticle", false, SD_GAMEPLAY_POWERUP_CANNON, 0, 0, std::nullopt, false},
      {"gameplay-powerup-spring", false, SD_GAMEPLAY_POWERUP_SPRING, 0, 0, std::nullopt, false},
      {"gameplay-powerup-utensils", false, SD_GAMEPLAY_POWERUP_UTENSILS, 0, 0, std::nullopt, false},
      {"gameplay-powerup-wings", false, SD_GAMEPLAY_BALLOON, 0, 0, POWER_FLOAT, false},
  };
  return rows;
}

std::shared_ptr<PowerPickup> loadPowerPickup(Environment& env, const PowerPickupDef& def, const PickupDef& pickup,
                                             std::shared_ptr<Wolf> wolf) {
  PickupDef p = pickup;
  p.animated = def.animated;
  auto o = makePickup<PowerPickup>(env, p);
  o->def = &def;
  o->wolf = wolf;
  if (def.animated) {
    showFrames(*o, def.firstFrame, def.lastFrame);
    o->flash->setMode(eng::PlayMode::Loop);
    // The span counts from 1 within the loaded frames: 183 to 187 plays as 1 to 5, and 170 to 175
    // as 1 to 6.
    o->flash->setAnimSpan(1, def.lastFrame - def.firstFrame + 1);
    o->flash->start();
  } else {
    showPicture(*o, "gameplay", def.picture);
  }
  std::weak_ptr<PowerPickup> weak = o;
  o->onWolfTouch([weak] {
    auto q = weak.lock();
    // `taken` is needed beside the destroyed check because the spent flame stays in place and
    // would otherwise load its power at each touch.
    if (!q || q->taken || q->isDestroyed()) return;
    q->taken = true;
    // Stopped before the picture is set, or the running flipbook would draw over it.
    if (q->def->animated) q->flash->stop();
    if (q->def->staysSpent) {
      // The spent flame: sprite 182 of the flipbook's deck, where it stood.
      q->setIndex(182);
    } else {
      q->destroy();
    }
    if (q->def->power)
      if (auto w = q->wolf.lock()) w->power = *q->def->power;
  });
  return o;
}

// --- The registry's names ---

namespace {

PickupDef pickupArgs(const Args& a) {
  // Not animated by default; the gem and power-up loaders set that in their own copy.
  const auto l = LevelRigArgs::from(a);
  return {l.layer, l.world, l.x, l.y, false};
}

const bool registered = [] {
  // Runs while the program's statics are set up, which works because both tables are built inside
  // their functions at first call.
  auto& reg = Registry::instance();
  // gameplay-powerup(layer, world, x, y, animated): the base, handed back as a level object.
  reg.addRig("gameplay-powerup", [](Environment& env, const Args& a) -> Results {
    PickupDef d = pickupArgs(a);
    d.animated = a.size() > 4 && a[4].truthy();
    return {levelObjectHandle(makePickup<Pickup>(env, d))};
  });
  // `def` is captured by reference; it refers to a row of the static table, which lives as long as
  // the registered loader needs it.
  for (const auto& def : gemTable())
    reg.addRig(std::string(def.rig), [&def](Environment& env, const Args& a) -> Results {
      const auto l = LevelRigArgs::from(a);
      return {levelObjectHandle(loadGem(env, def, {pickupArgs(a), l.coinCounter}))};
    });
  reg.addRig("gameplay-treasure", [](Environment& env, const Args& a) -> Results {
    return {levelObjectHandle(loadTreasureChest(env, pickupArgs(a)))};
  });
  reg.addRig("gameplay-treasure-key", [](Environment& env, const Args& a) -> Results {
    return {levelObjectHandle(loadTreasureKeyChest(env, pickupArgs(a)))};
  });
  reg.addRig("gameplay-secret", [](Environment& env, const Args& a) -> Results {
    return {levelObjectHandle(loadSecretStar(env, pickupArgs(a)))};
  });
  reg.addRig("gameplay-coin", [](Environment& env, const Args& a) -> Results {
    const auto l = LevelRigArgs::from(a);
    return {levelObjectHandle(loadCoinPickup(env, pickupArgs(a), l.coinCounter))};
  });
  for (const auto& def : powerPickupTable())
    reg.addRig(std::string(def.rig), [&def](Environment& env, const Args& a) -> Results {
      const auto l = LevelRigArgs::from(a);
      return {levelObjectHandle(loadPowerPickup(env, def, pickupArgs(a), l.wolf))};
    });
  return true;
}();

}  // namespace
}  // namespace game
