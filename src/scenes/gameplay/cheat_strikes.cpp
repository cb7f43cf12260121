// The cheats that deal with the enemies one by one (lightning and the slot of death) and the one
// that takes the player's taps (rocket launch).
#include <algorithm>
#include <cmath>

#include "code/context.hpp"
#include "code/elements/layer_element.hpp"
#include "code/elements/navigator.hpp"
#include "code/kinds/anim.hpp"
#include "code/kinds/camera_fitter.hpp"
#include "code/kinds/group.hpp"
#include "code/kinds/particle_effect.hpp"
#include "code/kinds/particles.hpp"
#include "code/kinds/sound.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/thread.hpp"
#include "code/mixins/flash_anim.hpp"
#include "code/util/random.hpp"
#include "engine/anim/action_manager.hpp"
#include "engine/anim/anim_curve.hpp"
#include "engine/anim/seek_move.hpp"
#include "engine/gfx/blend_mode.hpp"
#include "engine/gfx/color.hpp"
#include "engine/gfx/quad_deck.hpp"
#include "engine/input/touch_sensor.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/level/camera_zoom.hpp"
#include "rigs/level/explosion.hpp"
#include "rigs/level/gameplay_camera.hpp"
#include "rigs/physics/physics_pig.hpp"
#include "rigs/sound/sound_ambient.hpp"
#include "scenes/gameplay/cheat_effects.hpp"
#include "scenes/gameplay/scene_gameplay.hpp"

namespace game {

using eng::Ease;
using namespace cheatfx;

namespace {

constexpr const char* kCheatFlipbook = "resources/PQCheatFlipbook.fla.lua";
constexpr const char* kGameplayFlipbook = "resources/PQGameplayFlipbook.fla.lua";

// Gives the framing back to the level's anchors after frameAt or a fixed zoom. Without `smooth`
// the damping stays as the effect left it.
void defaultFitting(GameplayScene& s, bool smooth) {
  if (auto f = s.fitter) {
    f->setFitMode(eng::FitMode::Anchors);
    if (smooth) f->setDamping(camera::kSmoothDamping);
  }
}

// Without a scale the zoom set earlier stays: lightning passes none and keeps its 1.1 from enemy
// to enemy.
void frameAt(GameplayScene& s, double x, double y, std::optional<double> scale) {
  if (auto f = s.fitter) {
    f->setFitLoc(x, y);
    if (scale) f->setFitScale(*scale);
  }
}

// Sets the tints at once for the moment of a hit; fadeMasks then takes them back to zero. A mask
// the background lacks is skipped.
void setMasks(GameplayScene& s, eng::Color near, eng::Color back, eng::Color sky) {
  if (s.background.nearMask) s.background.nearMask->set(near);
  if (s.background.backMask) s.background.backMask->set(back);
  if (s.background.skyMask) s.background.skyMask->set(sky);
}

void fadeMasks(GameplayScene& s, double seconds) {
  for (const auto& m : {s.background.nearMask, s.background.backMask, s.background.skyMask})
    if (m) eng::seekColor(act(), m, 0, 0, 0, 0, seconds, Ease::SoftEaseOut);
}

// A point of the world layer on a screen-space layer.
eng::Vec2 onScreen(GameplayScene& s, eng::Vec2 world, const std::shared_ptr<Layer>& screen) {
  // Goes through window coordinates, the one space both layers share. When either viewport is
  // missing the point comes back unchanged.
  if (!s.worldLayer || !s.worldLayer->viewport() || !screen || !screen->viewport()) return world;
  const auto w = s.worldLayer->worldToWnd(world.x, world.y);
  return screen->wndToWorld(w.x, w.y);
}

// The point of the effects front layer under a point of the screen (HUD units).
eng::Vec2 skyPoint(GameplayScene& s, double x, double y) {
  if (!s.hudLayer || !s.hudLayer->viewport() || !s.effectsFrontLayer || !s.effectsFrontLayer->viewport()) return {x, y};
  const auto w = s.hudLayer->worldToWnd(x, y);
  return s.effectsFrontLayer->wndToWorld(w.x, w.y);
}

// One bolt shape: four 128 by 128 pieces of the bolt tiles stacked from the strike point up.
std::shared_ptr<Group> boltShape(GameplayScene& s) {
  // The group's origin is the strike point, so setting the group's location on an enemy puts the
  // foot of the bolt there.
  auto g = makeGroup(s.env());
  for (int row = 0; row < 4; ++row) {
    const int tile = static_cast<int>(Random::instance().randomInt(0, 3));
    // The sheet holds two by two tiles, each half the texture wide and high. Tile 3 gives u0 = 0.5
    // and v1 = 0.5, and the rectangle below becomes (0.5, 1, 1, 0.5), with the larger v at the
    // lower edge.
    const double u0 = (tile % 2) * 0.5, v1 = (tile / 2) * 0.5;
    auto piece = texturePicture(s, "resources/lightning_tiles.png", 128, 128, s.worldLayer, 100);
    if (auto quad = std::dynamic_pointer_cast<eng::QuadDeck>(piece->deck()))
      quad->setUVRect(u0, v1 + 0.5, u0 + 0.5, v1);
    // The pieces sit at y 64, 192, 320 and 448, one piece height apart, so they join into one
    // bolt.
    piece->setLoc(0, 64 + 128 * row);
    piece->setGroup(g);
  }
  g->setVisible(false);
  return g;
}

// Colours each sprite of the group at once, where seekGroup takes the same sprites there over
// time. Children that are not sprites are left alone.
void colourGroup(const std::shared_ptr<Group>& g, float r, float gg, float b, float a) {
  for (const auto& c : g->children())
    if (auto sp = std::dynamic_pointer_cast<Sprite>(c)) sp->setColor(r, gg, b, a);
}
void seekGroup(const std::shared_ptr<Group>& g, double r, double gg, double b, double a, double t, Ease e) {
  for (const auto& c : g->children())
    if (auto sp = std::dynamic_pointer_cast<Sprite>(c)) eng::seekColor(act(), sp, r, gg, b, a, t, e);
}

}  // namespace

// Draws the storm in, then strikes the living enemies one after another in list order, and draws
// the storm out. The sprites and bolt shapes are built once at the start and reused for each
// strike, so each round has to put their colours and visibility back.
eng::Task<> lightningStrikes(WeakScene ws) {
  EffectRun run(ws);
  Storm storm;
  std::shared_ptr<Sound> clouds, stormMusic, strike;
  std::shared_ptr<Sprite> skyFlash, strikeFlash, strikeGlow;
  std::vector<std::shared_ptr<Group>> shapes;
  std::shared_ptr<Group> bolt, flash;
  {
    auto s = ws.lock();
    if (!s) co_return;
    if (auto* c = GameContext::current(); c && c->engine) c->engine->clock().requestReset();
    clouds = sound(*s, "resources/sound/musicClouds.ogg", 0.65, true);
    stormMusic = sound(*s, "resources/sound/musicStorm.ogg", 0.65, true);
    strike = sound(*s, "resources/sound/Thunder_3.R.wav", 0.5);
    clouds->play();
    sound(*s, "resources/sound/Thunder_1.R.wav", 0.5)->play();
    storm = buildStorm(*s, true);
    // Handed to the run straight after it is built, so a cut during the draw-in already takes the
    // storm away.
    keepStorm(run, storm);
    for (const auto& snd : {clouds, stormMusic}) run.keep(snd);
    skyFlash = picture(*s, "gameplay2", SD_GAMEPLAY2_LIGHTNING_GLOW, s->effectsFrontLayer, 99);
    skyFlash->setScl(1.5, 1.5);
    skyFlash->setColor(0, 0, 0, 0);
    skyFlash->setVisible(false);
    for (int i = 0; i < 4; ++i) shapes.push_back(boltShape(*s));
    // `bolt` points at one of the four shapes and is picked anew after each strike, so the bolts
    // vary without new sprites.
    bolt = shapes[static_cast<std::size_t>(Random::instance().randomInt(0, 3))];
    // Groups the looping flash and its glow, so one location and one visibility switch serve both.
    flash = makeGroup(s->env());
    strikeFlash = flipbook(*s, kCheatFlipbook, 1, 4, s->worldLayer, 99);
    strikeFlash->setScl(1.5, 1.5);
    strikeFlash->flash->setMode(eng::PlayMode::Loop);
    strikeFlash->flash->setAnimSpan(1, 4);
    strikeFlash->flash->start();
    strikeFlash->setGroup(flash);
    strikeGlow = picture(*s, "gameplay2", SD_GAMEPLAY2_LIGHTNING_GLOW, s->worldLayer, 99);
    strikeGlow->setColor(0.6f, 0.6f, 0.6f, 1);
    strikeGlow->setBlendMode(eng::BlendMode::Add);
    strikeGlow->setGroup(flash);
    flash->setVisible(false);
    run.keep(skyFlash);
    run.keep(flash);
    for (const auto& g : shapes) run.keep(g);
    s->setEffectLayer("sparks", s->worldLayer);
    if (auto f = s->fitter) {
      f->setDamping(0.99995);
      f->setFitScale(2);
    }
    if (s->music) s->music->setVolume(0);
  }
  co_await stormIn(ws, storm);
  // The lock is just a test that the scene still lives. The cloud sound plays during the draw-in
  // and the storm music takes over from here.
  if (ws.lock()) {
    clouds->stop();
    stormMusic->play();
  }
  co_await eng::waitSeconds(1);
  {
    auto s = ws.lock();
    if (!s) co_return;
    setSpotlights(*s, false);
    if (auto f = s->fitter) {
      f->setDamping(camera::kFastDamping);
      f->setFitScale(1.1);
    }
  }
  // `next` is moved on by nextEnemyTurn, so an enemy gets at most one turn, and one that has died
  // in the meantime is passed over.
  for (std::size_t next = 0;;) {
    std::shared_ptr<Pig> pig;
    {
      // The turn holds the scene strongly, so it lives in this inner block and is gone before the
      // wait.
      const auto turn = nextEnemyTurn(ws, next);
      const auto& s = turn.scene;
      if (!s) co_return;
      if (!turn.enemy) break;
      pig = turn.enemy->pig;
      const auto at = pig->location();
      bolt->setLoc(at.x, at.y);
      frameAt(*s, at.x, at.y, std::nullopt);
    }
    // Gives the camera a second to travel to the enemy before the thunder.
    co_await eng::waitSeconds(1);
    strike->play();
    static constexpr float kFlicker[5] = {0.25f, 0, 0.6f, 0, 0.25f};
    for (float level : kFlicker) {
      // Worked out again at each step, because the camera or the enemy may still be moving and the
      // glow has to stay above the enemy at screen height 280.
      if (auto s = ws.lock()) {
        // Above the enemy at the top of the sky (280 screen units up), on the effects layer.
        const auto p = onScreen(*s, pig->location(), s->hudLayer);
        const auto at = skyPoint(*s, p.x, 280);
        skyFlash->setLoc(at.x, at.y);
        skyFlash->setVisible(true);
      }
      co_await eng::waitSeconds(0.05);
      // Set after the wait, so each level shows during the following step and the first step is
      // still dark. The last 0.25 stays until the glow is hidden after the strike.
      skyFlash->setColor(level, level, level, 0);
    }
    {
      auto s = ws.lock();
      if (!s) co_return;
      // Read again, since the enemy may have moved during the flicker.
      const auto at = pig->location();
      bolt->setVisible(true);
      pig->die("lightning");  // an enemy already dead ignores it
      flash->setLoc(at.x, at.y);
      flash->setVisible(true);
      // The bolt drops to a quarter within 0.1 s of the hit and goes to black in the later 0.4 s
      // fade.
      seekGroup(bolt, 0.25, 0.25, 0.25, 0, 0.1, Ease::EaseOut);
      setMasks(*s, {0.5f, 0.5f, 0.55f, 0}, {0.2f, 0.2f, 0.25f, 0}, {1, 1, 1, 0});
      s->emitEffect("sparks", at.x, at.y);
    }
    co_await eng::waitSeconds(0.2);
    if (auto s = ws.lock()) {
      fadeMasks(*s, 0.4);
      skyFlash->setVisible(false);
      skyFlash->setColor(0, 0, 0, 0);
      seekGroup(bolt, 0, 0, 0, 0, 0.4, Ease::SoftEaseOut);
    }
    // As long as the mask and bolt fades, so both have ended when the pictures are hidden.
    co_await eng::waitSeconds(0.4);
    flash->setVisible(false);
    bolt->setVisible(false);
    // The fade left this shape black. It is set back to full before the next pick, or it would
    // stay dark when it is drawn again.
    colourGroup(bolt, 1, 1, 1, 0);
    bolt = shapes[static_cast<std::size_t>(Random::instance().randomInt(0, 3))];
    colourGroup(bolt, 1, 1, 1, 0);
  }
  // The 2 s match the storm's draw-out, so the music is silent when it is stopped below.
  if (ws.lock()) stormMusic->seekVolume(0, 2, Ease::Linear);
  if (auto s = ws.lock()) setSpotlights(*s, true);
  co_await stormOut(ws, storm);
  stormMusic->stop();
  if (auto s = ws.lock()) defaultFitting(*s, true);
  // Said before the last pause: everything is back in place, so a cut during that half second has
  // nothing to restore.
  run.finished();
  co_await eng::waitSeconds(0.5);
}

namespace {

// The order matters: the slot shows symbol k % 3 at step k, so death comes up at steps 2, 5, 8 and
// so on.
constexpr unsigned kSlotSymbols[3] = {SD_GAMEPLAY2_SLOT_FAIL1, SD_GAMEPLAY2_SLOT_FAIL2, SD_GAMEPLAY2_SLOT_DEATH};

// The slot's steps: n of 0.01 s, nine of 0.1 s, then 0.2 to 0.6 s.
std::vector<double> slotSteps(int n) {
  // Gives n + 14 steps, and the last one decides. For n = 4 the last step is 17 and 17 % 3 = 2,
  // the death symbol; n = 5 ends on 18 % 3 = 0 and n = 6 on 19 % 3 = 1, both fails. A changed
  // number of steps would change which draw kills. The whole run takes about 2.9 s.
  std::vector<double> out(static_cast<std::size_t>(n), 0.01);
  out.insert(out.end(), 9, 0.1);
  for (double t : {0.2, 0.3, 0.4, 0.5, 0.6}) out.push_back(t);
  return out;
}

}  // namespace

// Gives each living enemy one turn of the slot: the symbol it stops on either kills the enemy or
// lets it go. Physics stands still while the slot turns and is started again in both outcomes. The
// sprites are shared by all turns, so each turn ends by putting their colours back to full and
// hiding them.
eng::Task<> slotOfDeath(WeakScene ws) {
  EffectRun run(ws);
  std::shared_ptr<Group> slot;
  std::shared_ptr<Sprite> window, lights, spotlight, blast1, blast2;
  std::shared_ptr<Sound> drum, buzzer, groan, cheer;
  {
    auto s = ws.lock();
    if (!s) co_return;
    slot = makeGroup(s->env());
    window = picture(*s, "gameplay2", kSlotSymbols[0], s->worldLayer, 102);
    window->setGroup(slot);
    lights = flipbook(*s, kGameplayFlipbook, 489, 496, s->worldLayer, 101);
    lights->setGroup(slot);
    // Hidden until the first turn has placed it above an enemy.
    slot->setVisible(false);
    spotlight = picture(*s, "gameplay2", SD_GAMEPLAY2_SPOTLIGHT, s->worldLayer, 100);
    spotlight->setScl(2, 10);
    spotlight->setColor(0.5f, 0.5f, 0.5f, 0.5f);
    spotlight->setVisible(false);
    blast1 = flipbook(*s, kGameplayFlipbook, 427, 437, s->worldLayer, 105);
    blast2 = flipbook(*s, kGameplayFlipbook, 438, 443, s->worldLayer, 104);
    for (auto& b : {blast1, blast2}) b->setVisible(false);
    for (const auto& p : {window, lights, spotlight, blast1, blast2}) run.keep(p);
    drum = run.keep(sound(*s, "resources/sound/DrumRoll_1.L.ogg", 0.5, true));
    buzzer = sound(*s, "resources/sound/Buzzer_2.L.wav", 0.5);
    groan = sound(*s, "resources/sound/Crowd_Awww_2.ogg", 0.5, true);
    cheer = sound(*s, "resources/sound/Crowd_Cheer_1.ogg", 0.5, true);
    if (auto f = s->fitter) f->setDamping(camera::kFastDamping);
  }
  bool first = true;
  for (std::size_t next = 0;;) {
    std::shared_ptr<Pig> pig;
    std::size_t i = 0;
    {
      const auto turn = nextEnemyTurn(ws, next);
      const auto& s = turn.scene;
      if (!s) co_return;
      if (!turn.enemy) break;
      i = turn.enemy->index;
      pig = turn.enemy->pig;
      // Holds the enemy in place under the slot. Both branches below start the world again; a new
      // way out of the turn would have to do so too.
      if (s->world) s->world->stop();
      const auto at = pig->location();
      frameAt(*s, at.x, at.y, 1.0);
      slot->setLoc(at.x, at.y + 96);
      lights->flash->setMode(eng::PlayMode::Loop);
      // Frames count from 1 within the flipbook, so 1 to 5 are frames 489 to 493 of the file, the
      // lights of the turning slot.
      lights->flash->setAnimSpan(1, 5);
      lights->flash->start();
      slot->setVisible(true);
      // Set from the enemy's lower edge, so the height matters: at a height of 40 the spotlight
      // sits 296 above the enemy's centre.
      spotlight->setLoc(at.x, at.y + 316 - pig->getHeight() / 2);
      spotlight->setVisible(true);
    }
    co_await pig->lookUp(true);
    double settle = 0.5;
    // On the first turn alone the sky and the ambient light dim to half over 2 s, and the wait
    // lasts as long. They stay dim for the later turns, which wait 0.5 s.
    if (first) {
      if (auto s = ws.lock()) {
        for (const auto& c : {s->background.skyColor, s->background.ambientColor})
          if (c) eng::seekColor(act(), c, 0.5, 0.5, 0.5, 1, 2, Ease::SoftEaseIn);
      }
      settle = 2;
      first = false;
    }
    co_await eng::waitSeconds(settle);
    drum->play();
    const int n = static_cast<int>(Random::instance().randomInt(4, 6));
    // Keeps the enemy's list place and its draw in the scene's kit, where they outlast the effect.
    if (auto s = ws.lock(); s && s->cheatKit) s->cheatKit->slotTurns.push_back({i, n});
    const auto steps = slotSteps(n);
    for (std::size_t k = 0; k < steps.size(); ++k) {
      window->setIndex(kSlotSymbols[k % 3]);
      co_await eng::waitSeconds(steps[k]);
    }
    // Read from the picture itself, so the outcome is always the symbol the player sees.
    const bool kill = window->index() == SD_GAMEPLAY2_SLOT_DEATH;
    if (kill) {
      eng::Vec2 at{};
      if (auto s = ws.lock()) {
        buzzer->play();
        lights->flash->setMode(eng::PlayMode::Loop);
        // Frames 494 to 496 of the file replace the turning lights when the enemy is hit.
        lights->flash->setAnimSpan(6, 8);
        lights->flash->start();
        spotlight->setColor(0.75f, 0.1f, 0.1f, 0.4f);
        // Kept before the enemy dies, so that the explosion and both blasts later appear where it
        // stood.
        at = pig->location();
        pig->die("slot");
      }
      co_await eng::waitSeconds(0.3);
      // Physics runs again 0.2 s before the explosion, so the world is moving when the explosion
      // is made.
      if (auto s = ws.lock(); s && s->world) s->world->start();
      co_await eng::waitSeconds(0.2);
      if (auto s = ws.lock()) {
        ExplosionDef d;
        d.layer = s->worldLayer;
        d.world = s->world;
        d.x = at.x;
        d.y = at.y;
        d.small = true;
        d.particles = false;
        loadExplosion(s->env(), d);
        setMasks(*s, {0.7f, 0.5f, 0, 0}, {0.35f, 0.25f, 0, 0}, {0.1f, 0.05f, 0, 0});
        blast1->setLoc(at.x, at.y);
        blast1->setVisible(true);
        blast1->flash->setMode(eng::PlayMode::Once);
        blast1->flash->setAnimSpan(1, 11);
        blast1->flash->start();
        cheer->play();
        spotlight->setVisible(false);
        spotlight->setColor(0.5f, 0.5f, 0.5f, 0.5f);
        fadeMasks(*s, 0.4);
      }
      co_await eng::waitSeconds(0.5);
      // The first blast fades over 0.3 s while the second plays, and the 0.35 s wait below covers
      // that fade.
      eng::seekColor(act(), blast1, 0, 0, 0, 0, 0.3);
      blast2->setLoc(at.x, at.y);
      blast2->setVisible(true);
      blast2->flash->setMode(eng::PlayMode::Once);
      blast2->flash->setAnimSpan(1, 6);
      blast2->flash->start();
      co_await eng::waitSeconds(0.35);
      std::shared_ptr<const eng::Waitable> fade = eng::seekColor(act(), blast2, 0, 0, 0, 0, 0.2);
      co_await eng::waitFor(fade);
      // Hidden first and then set back to full colour, since the next kill uses the same two
      // sprites.
      for (auto& b : {blast1, blast2}) {
        b->setVisible(false);
        b->setColor(1, 1, 1, 1);
      }
    } else {
      // The enemy is spared: the light goes out within 0.1 s, the lights stop on one frame, and
      // the turn waits until the enemy has finished looking down.
      eng::seekColor(act(), spotlight, 0, 0, 0, 0, 0.1);
      lights->flash->setAnimFrame(7);
      co_await pig->lookUp(false);
      spotlight->setVisible(false);
      spotlight->setColor(0.5f, 0.5f, 0.5f, 0.5f);
      groan->play();
      if (auto s = ws.lock(); s && s->world) s->world->start();
    }
    std::shared_ptr<const eng::Waitable> out;
    eng::seekColor(act(), window, 0, 0, 0, 0, 0.25, Ease::Linear);
    out = eng::seekColor(act(), lights, 0, 0, 0, 0, 0.25, Ease::Linear);
    // Both fades last 0.25 s, so waiting for the second covers the first as well.
    co_await eng::waitFor(out);
    slot->setVisible(false);
    // The colours come back after the slot is hidden, otherwise it would flash up for a moment.
    window->setColor(1, 1, 1, 1);
    lights->setColor(1, 1, 1, 1);
    co_await eng::waitSeconds(0.5);
  }
  double back = 0;
  if (auto s = ws.lock()) {
    // Undoes the dimming of the first turn over 1 s.
    for (const auto& c : {s->background.skyColor, s->background.ambientColor})
      if (c) eng::seekColor(act(), c, 1, 1, 1, 1, 1, Ease::SoftEaseIn);
    defaultFitting(*s, true);
    back = fadeMusicBack(*s, 1, Ease::Linear);
  }
  run.finished();
  // Lets the music fade finish before play goes on; the wait is 0 when nothing fades.
  co_await eng::waitSeconds(back);
}

namespace {

bool sceneIsCurrent(const GameplayScene& s) {
  auto* nav = ctx().nav.get();
  return !nav || nav->currentScene().get() == &s;
}

// Turns a window point into a world point, so targets and tap distances are in the units of the
// level. Without a viewport the point stays as it is.
eng::Vec2 onWorld(GameplayScene& s, eng::Vec2 window) {
  if (!s.worldLayer || !s.worldLayer->viewport()) return window;
  return s.worldLayer->wndToWorld(window.x, window.y);
}

// The breathing of the HUD's lights: all four colour channels from 1 to 0.7 and back in 3 s.
std::shared_ptr<Anim> breathing(GameplayScene& s, const std::shared_ptr<Sprite>& p) {
  // One curve drives all four channels, so the picture dims evenly. The caller starts the
  // animation.
  auto curve = buildCurve({{0, 1}, {1.5, 0.7}, {3, 1}}, Ease::Linear);
  auto a = makeAnim(s.env());
  for (auto attr : {eng::Attr::Red, eng::Attr::Green, eng::Attr::Blue, eng::Attr::Alpha})
    a->addLink(curve, std::weak_ptr<eng::AttrTarget>(p), attr);
  a->setMode(eng::PlayMode::Loop);
  return a;
}

// A flash of the scales: off for one step, on for the next, looping.
std::shared_ptr<Anim> blinking(GameplayScene& s, const std::shared_ptr<Sprite>& p, double step) {
  // The flat ease holds each value until the next key: with a step of 0.25 the picture has scale 0
  // for 0.25 s and scale 1 for the next 0.25 s. Using the scale leaves the colour free for the
  // breathing of the same sprite.
  auto curve = buildCurve({{0, 0}, {step, 1}, {2 * step, 0}}, Ease::Flat);
  auto a = makeAnim(s.env());
  a->addLink(curve, std::weak_ptr<eng::AttrTarget>(p), eng::Attr::XScl);
  a->addLink(curve, std::weak_ptr<eng::AttrTarget>(p), eng::Attr::YScl);
  a->setMode(eng::PlayMode::Loop);
  return a;
}

// Everything is passed by value, because this runs on its own while rocketLaunch goes on. It
// starts the flight and ends without waiting for it.
eng::Task<> launchRocket(std::shared_ptr<Sprite> rocket, std::shared_ptr<ParticleEmitter> smoke,
                         std::shared_ptr<Sound> whoosh, double delay, double dx, double dy, double t, bool fromLeft) {
  co_await eng::waitSeconds(delay);
  whoosh->play();
  rocket->setVisible(true);
  auto& a = act();
  eng::seekColor(a, rocket, 1, 1, 1, 1, 0.1, Ease::Linear);
  // The two moves run together and add up to (dx, dy). The sideways part is even and the upward
  // part gathers speed, which bends the path.
  eng::moveLoc(a, rocket, dx, 0, t, Ease::Linear);
  eng::moveLoc(a, rocket, 0, dy, t, Ease::SoftEaseIn);
  // The rocket shrinks from 1.5 to 0.5 as it flies off. A negative x scale mirrors it for flights
  // from the right, and the sign has to match the starting scale.
  eng::seekScl(a, rocket, fromLeft ? 0.5 : -0.5, 0.5, t, Ease::Smooth);
  if (smoke) smoke->start();
}

}  // namespace

// Slides in a targeting HUD, collects three taps as targets, frames them, and sends one rocket to
// each so that all three hit together. Targets, reticles, icons, rockets and smokes share the
// index 0 to 2, so the three-target count is built into the arrays, the top lights and the loops
// alike.
eng::Task<> rocketLaunch(WeakScene ws) {
  EffectRun run(ws);
  std::shared_ptr<Group> bottom, top;
  std::shared_ptr<Sprite> topLight, topText, textArm, glow, fx;
  std::vector<std::shared_ptr<Sprite>> icons, reticles, rockets;
  std::vector<std::shared_ptr<ParticleEmitter>> smokes;
  std::vector<std::shared_ptr<Anim>> breaths;
  std::shared_ptr<Anim> topFlash, armFlash;
  std::shared_ptr<Sound> servo, tapBeep, lockBeep, whoosh;
  std::shared_ptr<const eng::Waitable> w;
  auto& a = act();
  {
    auto s = ws.lock();
    if (!s) co_return;
    bottom = makeGroup(s->env());
    bottom->decorateAsUIObject();
    // The panels start beyond the lower and upper edges and slide to the middle in 1.8 s.
    bottom->setLoc(0, -700);
    top = makeGroup(s->env());
    top->decorateAsUIObject();
    top->setLoc(0, 300);
    run.keep(bottom);
    run.keep(top);
    // Out of the way while taps mean targets; shown again after the explosions.
    if (s->pauseButton) s->pauseButton->setVisible(false);
    if (s->cheatButton) s->cheatButton->setVisible(false);
    auto inGroup = [&](unsigned index, const std::shared_ptr<Group>& g, int priority, bool add) {
      auto p = picture(*s, "cheat2", index, s->topLayer, priority);
      if (add) p->setBlendMode(eng::BlendMode::Add);
      p->setGroup(g);
      return p;
    };
    inGroup(SD_CHEAT2_PANEL, bottom, 1, false);
    glow = inGroup(SD_CHEAT2_HUD_GLOW, bottom, 0, true);
    fx = inGroup(SD_CHEAT2_HUD_FX, bottom, 2, true);
    textArm = inGroup(SD_CHEAT2_HUD_TEXTARM, bottom, 2, true);
    inGroup(SD_CHEAT2_PANEL_TOP, top, 1, false);
    topLight = inGroup(SD_CHEAT2_TOPLIGHT0, top, 2, false);
    topText = inGroup(SD_CHEAT2_HUD_TEXTTOP, top, 2, false);
    topFlash = blinking(*s, topText, 0.25);
    armFlash = blinking(*s, textArm, 0.1);
    topFlash->start();
    servo = sound(*s, "resources/sound/Servo_1.L.wav", 0.65);
    tapBeep = sound(*s, "resources/sound/Beeps_2.L.wav", 0.5);
    lockBeep = sound(*s, "resources/sound/Beeps_4.L.wav", 0.5);
    servo->play();
    eng::seekLoc(a, top, 0, 0, 1.8, Ease::SoftEaseOut);
    w = eng::seekLoc(a, bottom, 0, 0, 1.8, Ease::SoftEaseOut);
  }
  co_await eng::waitFor(w);
  // A small jolt as the panels arrive: they move past their place by 3 and 5 units and come back,
  // 0.05 s each way.
  eng::seekLoc(a, top, 0, 3, 0.05, Ease::Linear);
  w = eng::seekLoc(a, bottom, 0, -5, 0.05, Ease::Linear);
  co_await eng::waitFor(w);
  eng::seekLoc(a, top, 0, 0, 0.05, Ease::Linear);
  w = eng::seekLoc(a, bottom, 0, 0, 0.05, Ease::Linear);
  co_await eng::waitFor(w);
  {
    auto s = ws.lock();
    if (!s) co_return;
    if (s->cheatKit && s->cheatKit->rocketHudAmbience) s->cheatKit->rocketHudAmbience->play();
    s->setEffectLayer("missile", s->worldLayer);
    // Above the rockets at 108 and the reticles at 102, so the smoke is drawn over both.
    s->particleTable.get("missile")->setPriority(110);
    whoosh = sound(*s, "resources/sound/Rocket_Whoosh_5.L.wav", 0.5);
    for (int i = 1; i <= 3; ++i) {
      auto icon = picture(*s, "cheat2", SD_CHEAT2_ROCKET_ICON, s->topLayer, 2);
      icon->decorateAsUIObject();
      // The icons stand in a column at y 16, -68 and -152.
      icon->setLoc(-310, 100 - 84 * i);
      icons.push_back(run.keep(icon));
      auto r = picture(*s, "cheat2", SD_CHEAT2_RETICLE_GREEN, s->worldLayer, 102);
      // Starts dark, hidden and at 1.5 times its size, so a tap can fade it in while it shrinks
      // onto the target.
      r->setColor(0, 0, 0, 0);
      r->setScl(1.5, 1.5);
      r->setVisible(false);
      reticles.push_back(run.keep(r));
      auto rocket = picture(*s, "cheat2", SD_CHEAT2_ROCKET_SHOT, s->worldLayer, 108);
      rocket->setVisible(false);
      rockets.push_back(run.keep(rocket));
      // Its smoke: one puff every 5 ms, drifting up, drawn by the missile effect's system.
      auto smoke = makeParticleEmitter(s->env());
      smoke->setSystem(s->particleTable.get("missile")->getSystem());
      smoke->setAngle(85, 95);
      smoke->setMagnitude(5, 10);
      smoke->setFrequency(0.005);
      smoke->setRadius(0);
      // The emitter follows its rocket, so the trail needs no moves of its own.
      smoke->setParent(rocket);
      smokes.push_back(run.keep(smoke));
    }
    for (const auto& p : {glow, fx, topText, textArm, icons[0], icons[1], icons[2]}) {
      breaths.push_back(breathing(*s, p));
      breaths.back()->start();
    }
  }
  // Targeting: a tap (down and up within 16 units) sets a target; a drag or a pinch moves the view.
  std::vector<eng::Vec2> targets;
  eng::Vec2 remembered{0, 0};
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  while (targets.size() < 3) {
    co_await eng::nextFrame();
    auto s = ws.lock();
    if (!s) co_return;
    auto* t = ctx().touch;
    // Touches that belong to a popup or another scene set no target, and neither does a frame
    // without a touch device.
    if (!t || !sceneIsCurrent(*s)) continue;
    if (t->down()) {
      remembered = onWorld(*s, t->position());
      if (s->playCamera) s->playCamera->update(s->worldLayer);
    } else if (t->up()) {
      const auto p = onWorld(*s, t->position());
      // Measured per axis in world units between the press and the release: a shift of (10, -16)
      // still counts as a tap, one of (17, 0) does not.
      if (std::fabs(p.x - remembered.x) <= 16 && std::fabs(p.y - remembered.y) <= 16) {
        targets.push_back(p);
        const std::size_t k = targets.size() - 1;
        // Rewound first, so each tap plays the arm's blinking from its beginning.
        armFlash->setTime(0);
        armFlash->start();
        tapBeep->play();
        icons[k]->setVisible(false);
        reticles[k]->setLoc(p.x, p.y);
        reticles[k]->setVisible(true);
        eng::seekColor(act(), reticles[k], 1, 1, 1, 1, 0.25, Ease::SoftEaseIn);
        eng::seekScl(act(), reticles[k], 1, 1, 0.25, Ease::SoftEaseIn);
        eng::moveRot(act(), reticles[k], 90 * 600, 600, Ease::Linear);  // a steady 90 degrees a second
        static constexpr unsigned kTopLights[3] = {SD_CHEAT2_TOPLIGHT1, SD_CHEAT2_TOPLIGHT2, SD_CHEAT2_TOPLIGHT3};
        topLight->setIndex(kTopLights[k]);
        // The first target starts the bounding box and later ones widen it. Starting from the
        // zeros above would pull the origin into the box.
        if (k == 0) {
          minX = maxX = p.x;
          minY = maxY = p.y;
        } else {
          minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
          minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
      }
      remembered = p;
    }
  }
  co_await eng::waitSeconds(0.25);
  // Half the width and height of the box round the targets. Targets at x 100, 300 and 200 give hw
  // = 100, and the camera centres on x 200.
  const double hw = (maxX - minX) / 2, hh = (maxY - minY) / 2;
  {
    auto s = ws.lock();
    if (!s) co_return;
    frameAt(*s, minX + hw, minY + hh, 2.0);
    for (auto& r : reticles) r->setIndex(SD_CHEAT2_RETICLE_RED);
    for (auto& b : breaths) b->stop();
    for (const auto& g : {bottom, top}) {
      g->seekColor(0, 0, 0, 0, 0.5, Ease::Linear);
      eng::seekScl(a, g, 1.1, 1.1, 0.5, Ease::Linear);
    }
    if (s->cheatKit && s->cheatKit->rocketHudAmbience) s->cheatKit->rocketHudAmbience->stop();
  }
  // Ten blinks of 0.1 s make one second, enough for the HUD's 0.5 s fade to end. The last step
  // leaves the reticles visible until the explosions.
  for (int blink = 0; blink < 10; ++blink) {
    for (auto& r : reticles) r->setColor(1, 1, 1, 1);
    co_await eng::waitSeconds(0.05);
    for (auto& r : reticles) r->setVisible(false);
    lockBeep->play();
    co_await eng::waitSeconds(0.05);
    for (auto& r : reticles) r->setVisible(true);
  }
  const double centre = minX + hw;
  for (std::size_t k = 0; k < 3; ++k) {
    auto s = ws.lock();
    if (!s) co_return;
    const auto p = targets[k];
    // A target left of the centre is hit from the left, the others from the right. With x 100, 200
    // and 300 the centre is 200, so just the first comes from the left; targets with one shared x
    // are all hit from the right.
    const bool fromLeft = p.x < centre;
    // Half the box width is added so that the starting point lies beyond the box's far middle:
    // with hw = 100 it is 200 to 600 units from the target.
    const double side = static_cast<double>(Random::instance().randomInt(100, 500)) + hw;
    const double dx = fromLeft ? side : -side;
    const double dy = static_cast<double>(Random::instance().randomInt(300, 600));
    // Starting at the target minus (dx, dy), below it and to one side, makes the flight end
    // exactly on the target.
    rockets[k]->setLoc(p.x - dx, p.y - dy);
    rockets[k]->setColor(0, 0, 0, 0);
    rockets[k]->setScl(fromLeft ? 1.5 : -1.5, 1.5);
    const double t = static_cast<double>(Random::instance().randomInt(10, 40)) / 100.0;
    // Each rocket waits 0.5 - t and flies for t, so all three arrive 0.5 s from now however fast
    // they are. A t of 0.4 leaves after 0.1 s and a t of 0.1 after 0.4 s. The wait below must stay
    // at the same 0.5 s for the explosions to meet them.
    runOnce(s->env(), launchRocket(rockets[k], smokes[k], whoosh, 0.5 - t, dx, dy, t, fromLeft));
  }
  co_await eng::waitSeconds(0.5);
  {
    auto s = ws.lock();
    if (!s) co_return;
    // Each target gets a full explosion in the physics world, and its reticle, rocket and smoke
    // end in the same step.
    for (std::size_t k = 0; k < 3; ++k) {
      ExplosionDef d;
      d.layer = s->worldLayer;
      d.world = s->world;
      d.x = targets[k].x;
      d.y = targets[k].y;
      loadExplosion(s->env(), d);
      reticles[k]->setVisible(false);
      rockets[k]->setVisible(false);
      smokes[k]->stop();
    }
    if (s->pauseButton) s->pauseButton->setVisible(true);
    if (s->cheatButton) s->cheatButton->setVisible(true);
    bottom->setVisible(false);
    bottom->setScl(1, 1);
  }
  // Leaves the camera on the targets for 4 s, so the player sees what the explosions do before the
  // view goes back.
  co_await eng::waitSeconds(4);
  double back = 0;
  if (auto s = ws.lock()) {
    defaultFitting(*s, false);
    back = fadeMusicBack(*s, 0.5);
  }
  // The HUD buttons and the camera are already back here, so the run has nothing to restore while
  // the music fade is waited out.
  run.finished();
  co_await eng::waitSeconds(back);
}

}  // namespace game
