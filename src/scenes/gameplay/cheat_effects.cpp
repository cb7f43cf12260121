// The cheat effects' table and shared pieces, the storm sky, and three effects: anvil rain, the
// extra shot and the treasure chest.
#include "scenes/gameplay/cheat_effects.hpp"

#include <algorithm>
#include <cmath>

#include "code/context.hpp"
#include "code/elements/layer_element.hpp"
#include "code/elements/registry.hpp"
#include "code/kinds/anim.hpp"
#include "code/kinds/camera.hpp"
#include "code/kinds/camera_fitter.hpp"
#include "code/kinds/gfx_kinds.hpp"
#include "code/kinds/particle_effect.hpp"
#include "code/kinds/particles.hpp"
#include "code/kinds/sound.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/thread.hpp"
#include "code/mixins/flash_anim.hpp"
#include "code/res/resource_registry.hpp"
#include "code/res/sprite_decks.hpp"
#include "code/util/random.hpp"
#include "engine/anim/action_manager.hpp"
#include "engine/anim/anim_curve.hpp"
#include "engine/anim/seek_move.hpp"
#include "engine/gfx/color.hpp"
#include "engine/gfx/grid.hpp"
#include "engine/log.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/gameplay/gameplay_hud_queue.hpp"
#include "rigs/level/camera_zoom.hpp"
#include "rigs/level/gameplay_camera.hpp"
#include "rigs/level/gameplay_cannon.hpp"
#include "rigs/level/level_rig_args.hpp"
#include "rigs/menu/menu_kit.hpp"
#include "rigs/physics/anvil_special.hpp"
#include "rigs/physics/physics_pig.hpp"
#include "rigs/sound/sound_ambient.hpp"
#include "scenes/gameplay/scene_gameplay.hpp"
#include "shell/game_state.hpp"

namespace game {

using eng::Ease;

// A key without an ease of its own takes defaultEase, so a caller names only the exceptions.
std::shared_ptr<eng::AnimCurve> buildCurve(const std::vector<CurveKey>& keys, Ease defaultEase) {
  auto c = std::make_shared<eng::AnimCurve>();
  for (const auto& k : keys) c->addKey(k.t, k.v, k.et.value_or(defaultEase));
  return c;
}

// The two directions differ: on sets full white at once, which also suits the clean-up in
// ~EffectRun, while off starts a fade of 1 s and returns without waiting for it. Empty entries in
// the list are passed over.
void setSpotlights(GameplayScene& s, bool on) {
  for (const auto& light : s.background.spotlights) {
    if (!light) continue;
    if (on)
      light->setColor(1, 1, 1, 1);
    else
      eng::seekColor(cheatfx::act(), light, 0, 0, 0, 0, 1, Ease::SoftEaseIn);
  }
}

namespace cheatfx {

eng::ActionManager& act() { return *ctx().actions; }

std::shared_ptr<Sprite> picture(GameplayScene& s, const char* deck, unsigned index, const std::shared_ptr<Layer>& layer,
                                int priority) {
  auto p = makeSprite(s.env());
  p->setDeck(spriteDeck(deck));
  p->setIndex(index);
  p->setPriority(priority);
  if (layer) p->setLayer(layer);
  return p;
}

// The quad is centred on the sprite's location, so setLoc() places the middle of the picture. The
// v range runs from v0 to 0 as the rectangle runs from its lower to its upper edge.
std::shared_ptr<Sprite> texturePicture(GameplayScene& s, const std::string& path, double w, double h,
                                       const std::shared_ptr<Layer>& layer, int priority, double u1, double v0,
                                       bool wrap) {
  auto quad = makeGfxQuad(s.env(), path, wrap);
  quad->setRect(-w / 2, -h / 2, w / 2, h / 2);
  quad->setUVRect(0, v0, u1, 0);
  auto p = makeSprite(s.env());
  p->setDeck(quad);
  p->setIndex(1);
  p->setPriority(priority);
  if (layer) p->setLayer(layer);
  return p;
}

// makeSound() takes the opposite of streamed, hence the negation. The sound is only prepared here;
// the caller plays it.
std::shared_ptr<Sound> sound(GameplayScene& s, const char* file, double volume, bool streamed) {
  auto snd = makeSound(s.env(), file, !streamed);
  snd->setVolume(volume);
  return snd;
}

std::shared_ptr<Sprite> flipbook(GameplayScene& s, const char* file, int first, int last,
                                 const std::shared_ptr<Layer>& layer, int priority) {
  auto p = makeSpriteWithAnim(s.env());
  const auto decks = p->flash->loadFlashFlipbookAnim(file, first, last);
  // When no decks were loaded the sprite is still returned, just without a deck, so callers need
  // no null check.
  if (!decks.empty()) p->setDeck(decks.front());
  p->flash->setAnimFrame(1);
  p->setPriority(priority);
  if (layer) p->setLayer(layer);
  return p;
}

// Scans by index, so a caller goes on with the found index + 1 and the list may change between
// calls. Enemies that are not pigs, are destroyed or carry a set death mark are skipped.
// deathMarks may be shorter than enemies; a missing entry counts as unmarked.
std::optional<Enemy> nextLivingEnemy(GameplayScene& s, std::size_t from) {
  for (std::size_t i = from; i < s.enemies.size(); ++i) {
    auto pig = std::dynamic_pointer_cast<Pig>(s.enemies[i]);
    if (!pig || pig->isDestroyed()) continue;
    if (i < s.deathMarks.size() && s.deathMarks[i] && *s.deathMarks[i]) continue;
    return Enemy{i, pig};
  }
  return std::nullopt;
}

// A turn without a scene means the level is gone, one with a scene but no enemy means the list is
// used up; callers can tell the two apart. next moves on only when an enemy was found: a hit at
// index 3 makes it 4. The turn holds the scene strongly, so keeping it across a wait would keep
// the scene alive.
EnemyTurn nextEnemyTurn(const WeakScene& ws, std::size_t& next) {
  EnemyTurn turn{ws.lock(), std::nullopt};
  if (!turn.scene) return turn;
  turn.enemy = nextLivingEnemy(*turn.scene, next);
  if (turn.enemy) next = turn.enemy->index + 1;
  return turn;
}

// Starts the fade and returns at once with the time the caller may wait for it. The result is 0
// when no enemy is alive or there is no music, so that waiting on it costs nothing in a level that
// is already won.
double fadeMusicBack(GameplayScene& s, double seconds, Ease ease) {
  if (s.livingEnemies <= 0 || !s.music) return 0;
  s.music->seekVolume(0.5, seconds, ease);
  return seconds;
}

namespace {

void resetColor(const std::shared_ptr<eng::ColorNode>& c, float r, float g, float b, float a) {
  if (c) c->set(r, g, b, a);
}

}  // namespace

// Cleans up after an effect that ends early, be it through an early co_return or because its
// coroutine is destroyed during a wait. It cannot know how far the effect got, so it puts
// everything back to the neutral state instead of undoing single steps. Once finished_ is set it
// does nothing, and the effect must have restored the scene itself.
EffectRun::~EffectRun() {
  if (finished_) return;
  // Lowering the flags makes helper coroutines such as drift() leave their loops.
  for (auto& f : flags_) *f = false;
  for (auto& w : kept_)
    if (auto e = w.lock()) {
      // Three separate tests and no else chain, because what to do depends on the element's real
      // type: pictures are hidden, sounds and emitters stopped. Elements that have already died
      // fail the lock above and are skipped.
      if (auto* v = dynamic_cast<VisibleObject*>(e.get())) v->setVisible(false);
      if (auto* snd = dynamic_cast<Sound*>(e.get())) snd->stop();
      if (auto* emitter = dynamic_cast<eng::ParticleEmitterBase*>(e.get())) emitter->stop();
    }
  // The kept elements are handled before this point, so they are cleaned up even if the scene has
  // gone.
  auto s = ws_.lock();
  if (!s) return;
  resetColor(s->background.skyColor, 1, 1, 1, 1);
  resetColor(s->background.ambientColor, 1, 1, 1, 1);
  for (const auto& m : {s->background.nearMask, s->background.backMask, s->background.skyMask})
    resetColor(m, 0, 0, 0, 0);
  setSpotlights(*s, true);
  if (s->cheatKit && s->cheatKit->rocketHudAmbience) s->cheatKit->rocketHudAmbience->stop();
  if (s->pauseButton) s->pauseButton->setVisible(true);
  if (s->cheatButton) s->cheatButton->setVisible(true);
  if (s->world) s->world->start();
  // An effect may have left the camera on a fixed spot with fast damping, as anvilRain() does in
  // mansion mode; both settings are returned to their normal values.
  if (s->playCamera) {
    s->playCamera->fitter->setFitMode(eng::FitMode::Anchors);
    s->playCamera->fitter->setDamping(camera::kSmoothDamping);
  }
}

namespace {

// The texture widths a band's texture drifts by over 24 s, every frame while the storm runs.
eng::Task<> drift(std::weak_ptr<GfxQuad> quad, std::shared_ptr<bool> running, double widths, double u1, double v0) {
  const double start = ctx().engine->clock().elapsed();
  while (*running) {
    if (auto q = quad.lock()) {
      // The clamp ends the movement after 24 s, while the loop goes on until the flag falls. With
      // widths 2, 6 s give t 0.25 and an offset of 0.5.
      const double t = std::min(1.0, (ctx().engine->clock().elapsed() - start) / 24.0);
      const double off = widths * t;
      // Both ends of u move by the same offset, so the picture slides without being stretched.
      q->setUVRect(off, v0, u1 + off, 0);
    } else {
      co_return;
    }
    co_await eng::nextFrame();
  }
}

// quad is both input and output: the first call with an empty pointer makes it, and later calls
// with the same pointer reuse it. art therefore counts only on that first call, and moving the
// quad's texture moves each band that uses it. The band starts fully transparent and is faded in
// by stormIn().
std::shared_ptr<Sprite> band(GameplayScene& s, const std::string& art, const std::shared_ptr<Layer>& layer, double y,
                             double sx, double sy, int priority, std::shared_ptr<GfxQuad>& quad) {
  const double w = ctx().screen.logical.unitsX > 0 ? ctx().screen.logical.unitsX : 960;
  if (!quad) {
    quad = makeGfxQuad(s.env(), art, true);
    const auto size = quad->getTextureSize();
    const double texW = size ? size->first : 512;
    quad->setRect(-w / 2, -32, w / 2, 32);
    // The texture repeats across the width at one texel per unit: 960 units over a texture 512
    // wide give a u of 1.875.
    quad->setUVRect(0, 0.984375, w / texW, 0);
  }
  auto p = makeSprite(s.env());
  p->setDeck(quad);
  p->setIndex(1);
  p->setPriority(priority);
  p->setLayer(layer);
  p->setLoc(0, y);
  p->setScl(sx, sy);
  p->setColor(0, 0, 0, 0);
  return p;
}

}  // namespace

// Builds the whole storm with zero alpha and starts its endless parts, the texture drift and the
// breathing fog; nothing shows until stormIn(). The drift runs as long as st.running is true, so
// the caller should pass the result to keepStorm() before its first wait and end with stormOut().
Storm buildStorm(GameplayScene& s, bool lightning) {
  Storm st;
  st.lightning = lightning;
  st.running = std::make_shared<bool>(true);
  const double top = (ctx().screen.logical.unitsY > 0 ? ctx().screen.logical.unitsY : 640) / 2;
  const std::string cloud = lightning ? "resources/stormCloud.png" : "resources/anvilCloud.png";
  const std::string cloud2 = lightning ? "resources/stormCloud2.png" : "resources/anvilCloud2.png";
  // Band 3 of the lightning storm belongs behind the play layer on a screen-space layer; the
  // scene's effects layers follow the play camera, so it joins the other two on the overlay.
  const auto& band3Layer = s.overlayLayer;
  std::shared_ptr<GfxQuad> shared, own;
  // The first two bands use one quad, the third its own. A negative x scale mirrors a band, so the
  // second one seems to drift against the first although both show the same moving texture.
  st.bands.push_back(band(s, cloud, s.overlayLayer, top + 110, 2, 2, 3, shared));
  st.bands.push_back(band(s, cloud, s.overlayLayer, top + 80, -1.5625, 1.5625, 2, shared));
  st.bands.push_back(band(s, cloud2, band3Layer, top + 70, -1.25, 1.25, 1, own));
  for (auto [quad, widths] : {std::pair{shared, 2.0}, std::pair{own, -2.0}}) {
    const auto size = quad->getTextureSize();
    const double w = ctx().screen.logical.unitsX > 0 ? ctx().screen.logical.unitsX : 960;
    // The width in u must equal the one set in band(), or the picture would change its scale on
    // the first frame of the drift.
    runOnce(s.env(), drift(quad, st.running, widths, w / (size ? size->first : 512), 0.984375));
  }
  // Two rows of fog behind the play layer, grids at x 0 (lightning's repeat sideways): row 1 two
  // 256-unit cells of a one-picture deck (so only its first shows), row 2 four 128-unit cells of
  // quarters of the second fog texture.
  const double uy = ctx().screen.logical.uiScaleY > 0 ? ctx().screen.logical.uiScaleY : 1;
  const double y1 = lightning ? -234 * uy : -224, y2 = lightning ? -186 * uy : -156;
  const std::string fog1 = lightning ? "resources/lightning_fog.png" : "resources/anvil_fog.png";
  const std::string fog2 = lightning ? "resources/lightning_fog_2.png" : "resources/anvil_fog2.png";
  auto row = [&](std::shared_ptr<eng::Deck> deck, int cells, double size, double y) {
    auto grid = std::make_shared<eng::Grid>();
    grid->setSize(cells, 1, size, size);
    std::vector<std::uint32_t> tiles;
    for (int c = 1; c <= cells; ++c) tiles.push_back(static_cast<std::uint32_t>(c));
    grid->setRow(1, tiles);
    grid->setRepeat(lightning, false);
    auto p = makeSprite(s.env());
    p->setDeck(std::move(deck));
    p->setGrid(grid);
    p->setPriority(1);
    p->setLayer(s.effectsBackLayer);
    p->setLoc(0, y);
    p->setColor(0, 0, 0, 0);
    return p;
  };
  auto whole = makeGfxQuad(s.env(), fog1);
  whole->setRect(-128, -128, 128, 128);
  whole->setUVRect(0, 0.99609375, 1, 0);
  auto quarters = makeGfxQuadListDeck(s.env());
  quarters->setTexture(resTexture(fog2));
  constexpr double kQuarters[4][4] = {
      {0.5, 0.5, 1, 0.00390625}, {0.5, 0.5, 1, 0.00390625}, {0, 1, 0.5, 0.50390625}, {0.5, 1, 1, 0.50390625}};
  quarters->reserveUVQuads(4);
  quarters->reserveQuads(1);
  quarters->reservePairs(4);
  quarters->reserveLists(4);
  quarters->setRect(0, -64, -64, 64, 64);
  // Picture k is a list of one pair, which joins texture rectangle k to the single 128-unit quad.
  // That is why one quad is reserved but four of everything else.
  for (std::size_t k = 0; k < 4; ++k) {
    quarters->setUVRect(k, kQuarters[k][0], kQuarters[k][1], kQuarters[k][2], kQuarters[k][3]);
    quarters->setPair(k, k, 0);
    quarters->setList(k, k, 1);
  }
  st.fogs = {row(whole, 2, 256, y1), row(quarters, 4, 128, y2)};
  // The fog breathes: row 1's height swells and shrinks, row 2's the other way about.
  for (std::size_t i = 0; i < 2; ++i) {
    const double k = i == 0 ? 0.1 : -0.1;
    // The keys are offsets from the normal height: row 1 goes from 1 to 1.1 at 2 s, back to 1 at 4
    // s, to 0.9 at 6 s and to 1 at 8 s. First and last key are equal, so the loop has no jump.
    auto curve = buildCurve({{0, 0, Ease::SoftEaseIn},
                             {2, k, Ease::SoftEaseOut},
                             {4, 0, Ease::SoftEaseIn},
                             {6, -k, Ease::SoftEaseOut},
                             {8, 0, Ease::SoftEaseIn}},
                            Ease::Linear);
    auto breathe = makeAnim(s.env());
    breathe->addLink(curve, std::weak_ptr<eng::AttrTarget>(st.fogs[i]), eng::Attr::YScl, true);
    breathe->setMode(eng::PlayMode::Loop);
    breathe->start();
  }
  return st;
}

// Hands the storm to the run, so that an effect cut short hides bands and fog and ends the drift
// coroutines. It belongs directly after buildStorm(), before anything can suspend.
void keepStorm(EffectRun& run, const Storm& st) {
  for (const auto& b : st.bands) run.keep(b);
  for (const auto& f : st.fogs) run.keep(f);
  run.keepFlag(st.running);
}

// Starts all fades and moves together but waits only for the first band's fall of 5 s; the ambient
// tint of the anvil storm (8 s) and the fog's slide (24 s) run on behind the effect. The arguments
// are taken by value because they must live in the coroutine's frame.
eng::Task<> stormIn(WeakScene ws, Storm st) {
  std::shared_ptr<const eng::Waitable> sink;
  // The strong pointer ends with this block, so the wait below does not hold the scene. The
  // effects in this file mostly follow the same pattern: lock, start something, unlock, wait.
  if (auto s = ws.lock()) {
    auto& a = act();
    const bool l = st.lightning;
    if (s->background.skyColor)
      eng::seekColor(a, s->background.skyColor, l ? 0.25 : 0.8, l ? 0.25 : 0.15, l ? 0.25 : 0, 1, 2, Ease::SoftEaseIn);
    if (s->background.ambientColor)
      eng::seekColor(a, s->background.ambientColor, l ? 0.5 : 0.7, l ? 0.5 : 0.2, l ? 0.5 : 0.01, 1, l ? 5 : 8,
                     Ease::SoftEaseIn);
    eng::seekColor(a, st.fogs[0], 1, 1, 1, 1, 2);
    eng::seekColor(a, st.fogs[1], 0.5, 0.5, 0.5, 0.5, 4);
    eng::moveLoc(a, st.fogs[0], -500, 0, 24, Ease::Linear);
    eng::moveLoc(a, st.fogs[1], -1000, 0, 24, Ease::Linear);
    eng::seekColor(a, st.bands[0], 1, 1, 1, 1, 2.5);
    eng::seekColor(a, st.bands[1], 1, 1, 1, 0.9, 3);
    eng::seekColor(a, st.bands[2], 1, 1, 1, 1, 5);
    // The moves are relative to where buildStorm() put the bands. On a screen 640 units high, top
    // is 320: the first band falls from 430 to 310, the second from 400 to 275, the third from 390
    // to 240.
    eng::moveLoc(a, st.bands[1], 0, -125, 5, Ease::SoftEaseIn);
    eng::moveLoc(a, st.bands[2], 0, -150, 5, Ease::SoftEaseIn);
    sink = eng::moveLoc(a, st.bands[0], 0, -120, 5, Ease::SoftEaseIn);
  }
  co_await eng::waitFor(sink);
}

// Takes back what stormIn() did, with the same distances upwards, so a change to one needs the
// same change in the other. All parts last 2 s, so waiting for one band covers them all. The bands
// of the anvil storm are not faded, they only leave over the upper edge.
eng::Task<> stormOut(WeakScene ws, Storm st) {
  std::shared_ptr<const eng::Waitable> rise;
  if (auto s = ws.lock()) {
    auto& a = act();
    if (s->background.skyColor) eng::seekColor(a, s->background.skyColor, 1, 1, 1, 1, 2, Ease::SoftEaseOut);
    if (s->background.ambientColor) eng::seekColor(a, s->background.ambientColor, 1, 1, 1, 1, 2, Ease::SoftEaseOut);
    for (auto& f : st.fogs) eng::seekColor(a, f, 0, 0, 0, 0, 2);
    eng::moveLoc(a, st.bands[2], 0, 150, 2, Ease::SoftEaseOut);
    eng::moveLoc(a, st.bands[1], 0, 125, 2, Ease::SoftEaseOut);
    rise = eng::moveLoc(a, st.bands[0], 0, 120, 2, Ease::SoftEaseOut);
    if (st.lightning)
      for (auto& b : st.bands) eng::seekColor(a, b, 0, 0, 0, 0, 2);
  }
  // The drift's flag is cleared only after this wait, so the textures keep moving while the bands
  // are still in view.
  co_await eng::waitFor(rise);
  *st.running = false;
  for (auto& f : st.fogs) f->setVisible(false);
  for (auto& b : st.bands) b->setVisible(false);
}

}  // namespace cheatfx

using namespace cheatfx;

namespace {

void defaultFitting(GameplayScene& s) {
  if (auto f = s.fitter) f->setFitMode(eng::FitMode::Anchors);
}

// Without a scale the fitter keeps the one it has. The framing holds until the next call or until
// defaultFitting() returns the camera to its anchors.
void frame(GameplayScene& s, double x, double y, std::optional<double> scale) {
  if (auto f = s.fitter) {
    f->setFitLoc(x, y);
    if (scale) f->setFitScale(*scale);
  }
}

void resetSimulationClock() {
  if (auto* c = GameContext::current(); c && c->engine) c->engine->clock().requestReset();
}

// A spawned anvil; the landing shakes the play camera.
std::shared_ptr<PhysicsActor> spawnAnvil(GameplayScene& s, double x, double y) {
  SpecialAnvilDef d;
  d.layer = s.worldLayer;
  d.world = s.world;
  d.x = x;
  d.y = y;
  d.camera = s.camera;
  return loadSpecialAnvil(s.env(), d);
}

// An actor can be destroyed while something still holds a pointer to it, so an expired pointer and
// a destroyed actor both count as gone.
bool anvilGone(const std::weak_ptr<PhysicsActor>& anvil) {
  auto a = anvil.lock();
  return !a || a->isDestroyed();
}

}  // namespace

// Brings the storm in, drops five anvils (three in mansion mode) one after another, each with a
// red glow near the top of the screen, and clears the sky again. The sprites and sounds are held
// in the coroutine's frame, the scene only weakly, so it is locked anew after each wait. Leaving
// early anywhere is allowed: run then does the clean-up.
eng::Task<> anvilRain(WeakScene ws) {
  EffectRun run(ws);
  const auto scene = [&ws] { return ws.lock(); };
  bool mansion = false;
  double lo = 0, hi = 0;
  Storm storm;
  std::shared_ptr<Sound> clouds, anvilMusic;
  std::shared_ptr<Sprite> glow;
  {
    auto s = scene();
    if (!s) co_return;
    resetSimulationClock();
    mansion = s->definition.cheatMode == levels::CheatMode::Mansion;
    // The span of the living enemies, 100 wider on each side; with none alive, the whole level.
    std::optional<double> minX, maxX;
    for (auto e = nextLivingEnemy(*s, 0); e; e = nextLivingEnemy(*s, e->index + 1)) {
      const double x = e->pig->location().x;
      minX = std::min(minX.value_or(x), x);
      maxX = std::max(maxX.value_or(x), x);
    }
    // Both values are set together, so one test is enough. Pigs at x 400 and 900 give a span from
    // 300 to 1000.
    if (minX) {
      lo = *minX - 100;
      hi = *maxX + 100;
    } else {
      lo = 100;
      // On a level narrower than 200 the upper end would fall below the lower one; the maximum
      // keeps the range valid for the random draw.
      hi = std::max(lo, s->bounds.width - 100);
    }
    defaultFitting(*s);
    clouds = sound(*s, "resources/sound/musicClouds.ogg", 0.65, true);
    clouds->play();
    anvilMusic = sound(*s, "resources/sound/musicAnvil.ogg", 0.65, true);
    sound(*s, "resources/sound/Thunder_1.R.wav", 0.5)->play();
    storm = buildStorm(*s, false);
    keepStorm(run, storm);
    run.keep(clouds);
    run.keep(anvilMusic);
    // One glow serves all the anvils; it is hidden between drops and moved to the next x.
    glow = run.keep(picture(*s, "gameplay2", SD_GAMEPLAY2_LIGHTNING_GLOW, s->worldLayer, 101));
    glow->setColor(0, 0, 0, 0);
    glow->setVisible(false);
    if (mansion)
      frame(*s, s->bounds.width / 2, s->bounds.top - 20, 3);
    else
      frame(*s, s->bounds.width / 2, 0, 3);
    // Muted and not stopped, so that fadeMusicBack() only has to raise the volume at the end.
    if (s->music) s->music->setVolume(0);
  }
  co_await stormIn(ws, storm);
  int count = 5;
  if (auto s = scene()) {
    clouds->stop();
    anvilMusic->play();
    if (mansion) {
      count = 3;
      // The camera has to keep up with a falling anvil here; smooth damping is restored after the
      // last one.
      if (auto f = s->fitter) f->setDamping(camera::kFastDamping);
    }
  }
  for (int k = 0; k < count; ++k) {
    std::weak_ptr<PhysicsActor> anvil;
    std::shared_ptr<const eng::Waitable> wait;
    {
      auto s = scene();
      if (!s) co_return;
      // Rounding inwards keeps the whole number inside the span: 300.4 to 999.7 allows 301 to 999.
      const double x = static_cast<double>(Random::instance().randomInt(static_cast<std::int64_t>(std::ceil(lo)),
                                                                        static_cast<std::int64_t>(std::floor(hi))));
      // The glow's height: the level y of the screen point 310 units above the centre.
      double glowY = s->bounds.top;
      // The two layers can see through different cameras, so the point goes through window
      // coordinates. While a viewport is missing, the top of the level serves instead.
      if (s->worldLayer && s->worldLayer->viewport() && s->hudLayer && s->hudLayer->viewport()) {
        const auto top = s->hudLayer->worldToWnd(0, 310);
        glowY = s->worldLayer->wndToWorld(top.x, top.y).y;
      }
      anvil = spawnAnvil(*s, x, s->bounds.top + 10);
      if (s->cheatKit) ++s->cheatKit->anvilsDropped;
      if (mansion && !anvilGone(anvil)) frame(*s, x, s->bounds.top + 10, 2);
      glow->setLoc(x, glowY);
      glow->setVisible(true);
      eng::seekScl(act(), glow, 3, 3, 1.5);
      wait = eng::seekColor(act(), glow, 0.8, 0.08, 0, 0, 1.5, Ease::Linear);
    }
    co_await eng::waitFor(wait);
    if (auto s = scene()) {
      eng::seekScl(act(), glow, 1, 1, 0.25, Ease::SoftEaseIn);
      wait = eng::seekColor(act(), glow, 0, 0, 0, 0, 0.25, Ease::Linear);
    }
    co_await eng::waitFor(wait);
    wait.reset();
    glow->setVisible(false);
    // In mansion mode the camera follows each anvil until it is gone (a guard of 10 s: an anvil
    // that never lands does not keep the cheat running).
    const double until = ctx().engine->clock().elapsed() + 10;
    // Outside mansion mode this loop does not run, and the next anvil follows as soon as the glow
    // is gone, after 1.5 s + 0.25 s = 1.75 s.
    while (mansion && !anvilGone(anvil) && ctx().engine->clock().elapsed() < until) {
      if (auto s = scene(); s) {
        if (auto a = anvil.lock()) frame(*s, a->location().x, a->location().y, 2);
      } else {
        co_return;
      }
      co_await eng::nextFrame();
    }
  }
  co_await eng::waitSeconds(0.5);
  if (auto s = scene()) {
    if (auto f = s->fitter) f->setDamping(camera::kSmoothDamping);
    defaultFitting(*s);
    anvilMusic->seekVolume(0, 2, Ease::Linear);
  }
  co_await stormOut(ws, storm);
  // The music's fade and the storm's retreat both take 2 s, so the music is silent by the time it
  // is stopped.
  anvilMusic->stop();
  double back = 0;
  if (auto s = scene()) back = fadeMusicBack(*s, 1);
  // Everything is restored by now, so an end during the last wait needs no clean-up. That wait
  // only keeps the effect running until the level's music is back.
  run.finished();
  co_await eng::waitSeconds(back);
}

// Frames the current cannon, adds a use to it and covers the moment with sparkles and smoke. The
// position is taken once at the start and serves all the bursts, while the cannon itself is looked
// up again after the wait because another one may be current by then.
eng::Task<> extraShot(WeakScene ws) {
  EffectRun run(ws);
  std::shared_ptr<Sound> poof;
  eng::Vec2 at{};
  {
    auto s = ws.lock();
    if (!s) co_return;
    poof = sound(*s, "resources/sound/Poof_2.L.wav", 1);
    // The bursts are given in the cannon's level coordinates, so both effects must be on the world
    // layer before they are emitted.
    for (const char* key : {"sparkles", "smokepuff"}) s->setEffectLayer(key, s->worldLayer);
    auto cannon = std::dynamic_pointer_cast<GameplayCannon>(s->currentCannon);
    if (cannon) at = cannon->getNumberLoc();
    frame(*s, at.x, at.y, 0.85);
  }
  co_await eng::waitSeconds(1.5);
  if (auto s = ws.lock()) {
    poof->play();
    if (auto cannon = std::dynamic_pointer_cast<GameplayCannon>(s->currentCannon)) cannon->addUse();
    for (int i = 0; i < 3; ++i) s->emitEffect("sparkles", at.x, at.y);
    s->emitEffect("smokepuff", at.x, at.y);
    fadeMusicBack(*s, 1);
  }
  // Three more sparkles, 0.1 s apart, follow the three emitted together above.
  for (int burst = 0; burst < 3; ++burst) {
    co_await eng::waitSeconds(0.1);
    if (auto s = ws.lock()) s->emitEffect("sparkles", at.x, at.y);
  }
  co_await eng::waitSeconds(0.2);
  if (auto s = ws.lock()) {
    defaultFitting(*s);
    if (auto f = s->fitter) f->setDamping(camera::kSmoothDamping);
  }
  run.finished();
}

namespace {

struct Prize {
  std::optional<std::string> kind;  // a power-up of the queue; none: coins
  unsigned icon = 0;
};

constexpr std::pair<const char*, unsigned> kPrizeKinds[] = {
    {"fire", SD_GAMEPLAY_POWERUP_FLAME},     {"balloon", SD_GAMEPLAY_POWERUP_WINGS},
    {"bomb", SD_GAMEPLAY_POWERUP_BOMB},      {"multibomb", SD_GAMEPLAY_POWERUP_MULTIBOMB},
    {"powerball", SD_GAMEPLAY_POWERUP_BALL}, {"teleport", SD_GAMEPLAY_POWERUP_POOF},
    {"rocket", SD_GAMEPLAY_POWERUP_ROCKET},  {"steering", SD_GAMEPLAY_POWERUP_STEERING},
};

// The queue's unfired icons; none while the level has no power-up queue to ask.
std::optional<int> queueItemCount(GameplayScene& s) {
  if (s.queue) return s.queue->getItemCount();
  return std::nullopt;
}

// A power-up is won only if there is a queue with fewer than five icons: four still give one, five
// give coins, and so does a level without a queue.
Prize choosePrize(GameplayScene& s) {
  const auto items = queueItemCount(s);
  if (items && *items < 5) {
    // Both ends of the range can be drawn, so 0 to 7 covers the eight entries of kPrizeKinds; the
    // upper bound must follow any change to the table.
    const auto& k = kPrizeKinds[Random::instance().randomInt(0, 7)];
    return {std::string(k.first), k.second};
  }
  return {std::nullopt, SD_GAMEPLAY_COIN};
}

}  // namespace

// Shows a chest that knocks, opens and lifts out a prize. What is won is settled before the first
// picture appears, since the prize needs its icon, but it is granted only after the show, so an
// effect cut short gives nothing.
eng::Task<> treasureChest(WeakScene ws) {
  EffectRun run(ws);
  std::shared_ptr<Sprite> dimmer, chest, prize;
  std::shared_ptr<Sound> poof, gem, knock, open;
  Prize won;
  std::shared_ptr<const eng::Waitable> w;
  auto& a = act();
  {
    auto s = ws.lock();
    if (!s) co_return;
    won = choosePrize(*s);
    const double sw = ctx().screen.logical.unitsX > 0 ? ctx().screen.logical.unitsX : 960;
    const double sh = ctx().screen.logical.unitsY > 0 ? ctx().screen.logical.unitsY : 640;
    dimmer = texturePicture(*s, "resources/white.png", sw, sh, s->topLayer, 0, 1, 1, true);
    dimmer->setColor(0, 0, 0, 0);
    chest = picture(*s, "gameplay2", SD_GAMEPLAY2_KEYCHEST_CLOSED, s->topLayer, 1);
    chest->setLoc(0, -200);
    chest->setScl(0, 0);
    prize = picture(*s, "gameplay", won.icon, s->topLayer, 2);
    prize->setLoc(0, -160);
    prize->setScl(2, 2);
    prize->setVisible(false);
    for (const auto& p : {dimmer, chest, prize}) run.keep(p);
    s->setEffectLayer("sparkle_emit", s->topLayer);
    auto sparkle = s->particleTable.get("sparkle_emit");
    // As a child of the prize the emitter travels with it. The high priority draws the sparkles
    // above the prize, which has 2.
    sparkle->setParent(prize);
    sparkle->setPriority(100);
    poof = sound(*s, "resources/sound/Poof_3.L.wav", 1);
    gem = sound(*s, "resources/sound/Collect_Gem_3.L.wav", 1);
    knock = sound(*s, "resources/sound/Wolf_Impact_Wood_Hollow_1.L.wav", 1);
    open = sound(*s, "resources/sound/Wolf_Impact_Wood_1.L.wav", 1);
    poof->play();
    dimmer->setColor(0, 0, 0, 0.5f);
    w = eng::seekScl(a, chest, 2, 2, 0.5, Ease::SoftEaseIn);
  }
  co_await eng::waitFor(w);
  // Three knocks from inside.
  knock->play();
  // A knock rocks the chest 5 units to either side of its rest at y -200 and trades width for
  // height, 1.9 by 2.1 and then 2.1 by 1.9. The targets are absolute, so repeated knocks do not
  // add up to a shift.
  w = eng::seek(a, chest, {{eng::Attr::YLoc, -195}, {eng::Attr::XScl, 1.9}, {eng::Attr::YScl, 2.1}}, 0.1, Ease::Linear);
  co_await eng::waitFor(w);
  w = eng::seek(a, chest, {{eng::Attr::YLoc, -205}, {eng::Attr::XScl, 2.1}, {eng::Attr::YScl, 1.9}}, 0.1, Ease::Linear);
  co_await eng::waitFor(w);
  knock->play();
  w = eng::seek(a, chest, {{eng::Attr::YLoc, -200}, {eng::Attr::XScl, 2}, {eng::Attr::YScl, 2}}, 0.1, Ease::Linear);
  co_await eng::waitFor(w);
  co_await eng::waitSeconds(0.25);
  knock->play();
  w = eng::seek(a, chest, {{eng::Attr::YLoc, -195}, {eng::Attr::XScl, 1.9}, {eng::Attr::YScl, 2.1}}, 0.1, Ease::Linear);
  co_await eng::waitFor(w);
  // The last knock leaves the chest squashed at 2.1 by 1.9; opening it springs back to 2 by 2.
  w = eng::seek(a, chest, {{eng::Attr::YLoc, -205}, {eng::Attr::XScl, 2.1}, {eng::Attr::YScl, 1.9}}, 0.2,
                Ease::SoftEaseIn);
  co_await eng::waitFor(w);
  // It opens.
  open->play();
  gem->play();
  chest->setIndex(SD_GAMEPLAY2_KEYCHEST_OPEN);
  prize->setVisible(true);
  eng::seekScl(a, chest, 2, 2, 0.1, Ease::Linear);
  eng::seekLoc(a, chest, 0, -150, 0.1, Ease::SoftEaseIn);
  // A power-up makes one full turn that spans both lifts below. A coin swings its x scale from 2
  // through 0 to -2 and back in the next step, which looks like a coin turning over.
  if (won.kind)
    eng::moveRot(a, prize, 360, 0.5, Ease::SoftEaseIn);
  else
    eng::seekScl(a, prize, -2, 2, 0.1, Ease::Linear);
  // The two lifts are relative: the prize rises from -160 to -10 in 0.1 s, then more slowly to
  // 140.
  w = eng::moveLoc(a, prize, 0, 150, 0.1, Ease::Linear);
  co_await eng::waitFor(w);
  if (auto s = ws.lock()) s->particleTable.get("sparkle_emit")->start();
  eng::seekLoc(a, chest, 0, -200, 0.1, Ease::SoftEaseOut);
  if (!won.kind) eng::seekScl(a, prize, 2, 2, 0.1);
  w = eng::moveLoc(a, prize, 0, 150, 0.25, Ease::SoftEaseIn);
  co_await eng::waitFor(w);
  co_await eng::waitSeconds(1);
  // The emitter stops 0.5 s before the prize begins to fade, which leaves time for sparkles
  // already in the air.
  if (auto s = ws.lock()) s->particleTable.get("sparkle_emit")->stop();
  co_await eng::waitSeconds(0.5);
  eng::seekColor(a, chest, 0, 0, 0, 0, 0.5, Ease::Linear);
  w = eng::seekColor(a, prize, 0, 0, 0, 0, 0.5, Ease::Linear);
  co_await eng::waitFor(w);
  dimmer->setColor(0, 0, 0, 0);
  double wait = 0;
  if (auto s = ws.lock()) {
    // The queue is tested again because it is needed here, long after the choice; without one,
    // even a chosen power-up turns into coins.
    if (won.kind && s->queue) {
      auto icon = s->queue->addItem(*won.kind);
      fadeMusicBack(*s, 0.5);
      if (icon) {
        // Relative steps of 0.25 up and down return the icon to whatever scale the queue gave it.
        // The pulse takes 0.5 s, as long as the music's fade, so this branch leaves wait at 0.
        w = eng::moveScl(a, icon, 0.25, 0.25, 0.25, Ease::SoftEaseIn);
        co_await eng::waitFor(w);
        w = eng::moveScl(a, icon, -0.25, -0.25, 0.25, Ease::SoftEaseOut);
        co_await eng::waitFor(w);
      }
    } else {
      // Coins: in the balance at once, saved with the next save.
      if (auto* st = menu::state()) st->coins += static_cast<double>(Random::instance().randomInt(100, 300));
      if (s->purchaseSound) s->purchaseSound->play();
      wait = fadeMusicBack(*s, 0.5);
    }
  }
  // Chest, prize and dimmer are transparent already, so nothing stays in view if the coroutine
  // ends during the wait. Since run no longer hides them, it is done by hand below.
  run.finished();
  co_await eng::waitSeconds(wait);
  dimmer->setVisible(false);
  chest->setVisible(false);
  prize->setVisible(false);
}

// Kit and rocket ambience are made for each level, the table of effects only where cheats are on;
// an empty cheatEffects therefore marks a level without them. The ambience is built silent and
// waits for play().
void buildCheatEffects(GameplayScene& s) {
  s.cheatKit = std::make_shared<CheatKit>();
  // The same clips and delays as in rocketVolleyChannels(), with the volumes left at the default
  // of 0.1; keep the two lists in step.
  AmbientChannel jet, chatter, beeps;
  jet.clips = {"resources/sound/Jet_Loop_1.L.wav"};
  jet.nodelay = true;
  chatter.clips = {"resources/sound/Chatter_1.L.wav", "resources/sound/Chatter_2.L.wav",
                   "resources/sound/Chatter_3.L.wav"};
  chatter.mindelay = 50;
  chatter.maxdelay = 200;
  beeps.clips = {"resources/sound/Beeps_1.L.wav", "resources/sound/Beeps_3.L.wav", "resources/sound/Beeps_5.L.wav"};
  beeps.mindelay = 100;
  beeps.maxdelay = 300;
  s.cheatKit->rocketHudAmbience = loadAmbientSound(s.env(), {jet, chatter, beeps});
  if (s.definition.cheatMode == levels::CheatMode::Off) return;
  // The scene owns the table, so the entries capture it weakly; a strong pointer would form a
  // cycle and keep the scene alive. Each call of an entry makes a new coroutine with its own
  // state.
  const WeakScene ws = std::static_pointer_cast<GameplayScene>(s.selfScene());
  s.cheatEffects.emplace();
  auto& t = *s.cheatEffects;
  t["anvil"] = [ws] { return anvilRain(ws); };
  t["bomb"] = [ws] { return rocketLaunch(ws); };
  t["shot"] = [ws] { return extraShot(ws); };
  t["lightning"] = [ws] { return lightningStrikes(ws); };
  t["death"] = [ws] { return slotOfDeath(ws); };
  t["treasure"] = [ws] { return treasureChest(ws); };
}

}  // namespace game
