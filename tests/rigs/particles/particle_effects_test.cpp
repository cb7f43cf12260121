// Every particle effect row, built as the scenes build it: bursts fill at most the pool, particles
// draw only their own pictures and all are gone after the longest life; the emitter operations,
// the shared table, a failing script, and a capture of every effect mid-life under out/effects/.
#include "rigs/particles/particle_effects.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "code/elements/registry.hpp"
#include "code/kinds/particle_effect.hpp"
#include "effects_test_support.hpp"
#include "engine/gfx/quad_list_deck.hpp"
#include "engine/log.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/particles/particle_table.hpp"
#include "support/gfx_test_support.hpp"

namespace {

using fxtest::EffectsFixture;
using game::ParticleEffectDef;

// The pictures each effect may show, first to last (both included), from the effect tables.
struct PictureRange {
  int first, last;
  int first2 = 0, last2 = -1;  // a second range (a state with a picture of its own)
};
const std::map<std::string, PictureRange>& pictureRanges() {
  static const std::map<std::string, PictureRange> r = {
      {"particles-brick", {32, 34}},
      {"particles-brick-big", {32, 34}},
      {"particles-cinderblock", {SD_GAMEPLAY_PARTICLE_CINDERBLOCK, SD_GAMEPLAY_PARTICLE_CINDERBLOCK}},
      {"particles-crate_splinter", {SD_GAMEPLAY_PARTICLE_CRATE_PIECES_01, SD_GAMEPLAY_PARTICLE_CRATE_PIECES_02}},
      {"particles-crate-burnt", {SD_GAMEPLAY_PARTICLE_CRATE_PIECES_01, SD_GAMEPLAY_PARTICLE_CRATE_PIECES_02}},
      {"particles-splinter", {177, 178}},
      {"particles-splinter-burnt", {177, 178}},
      {"particles-hay", {SD_GAMEPLAY_PARTICLE_HAY_01, SD_GAMEPLAY_PARTICLE_HAY_04}},
      {"particles-hay-burnt", {SD_GAMEPLAY_PARTICLE_HAY_01, SD_GAMEPLAY_PARTICLE_HAY_04}},
      {"particles-anvil-boom", {82, 89}},
      {"particles-balloonpop", {49, 51}},
      {"particles-balloonpop_smoke", {SD_GAMEPLAY_PARTICLE_CLOUD_01, SD_GAMEPLAY_PARTICLE_CLOUD_04}},
      {"particles-brimstone", {74, 76}},
      {"particles-dustcloud", {SD_GAMEPLAY_PARTICLE_CLOUD_03, SD_GAMEPLAY_PARTICLE_CLOUD_03}},
      {"particles-explosion_big", {SD_GAMEPLAY_PARTICLE_CLOUD_01, SD_GAMEPLAY_PARTICLE_CLOUD_01 + 3}},
      {"particles-explosion_small", {SD_GAMEPLAY_PARTICLE_CLOUD_01, SD_GAMEPLAY_PARTICLE_CLOUD_01 + 3}},
      {"particles-explosion_big_stars", {SD_GAMEPLAY_PARTICLE_STAR, SD_GAMEPLAY_PARTICLE_STAR}},
      {"particles-fire", {SD_GAMEPLAY_PARTICLE_CLOUD_03, SD_GAMEPLAY_PARTICLE_CLOUD_03}},
      {"particles-leaves", {166, 167}},
      {"particles-pigfetti", {SD_GAMEPLAY_PARTICLE_PIG_CONFETTI_01, SD_GAMEPLAY_PARTICLE_PIG_CONFETTI_06}},
      {"particles-pigsplode", {SD_GAMEPLAY_PARTICLE_CLOUD_02, SD_GAMEPLAY_PARTICLE_CLOUD_02}},
      {"particles-smokepuff", {SD_GAMEPLAY_PARTICLE_CLOUD_01, SD_GAMEPLAY_PARTICLE_CLOUD_04}},
      {"particles-sparkles", {199, 199}},
      {"particles-sparks", {SD_GAMEPLAY2_PARTICLE_SPARK_01, SD_GAMEPLAY2_PARTICLE_SPARK_02}},
      {"particles-stars", {SD_GAMEPLAY_PARTICLE_STAR, SD_GAMEPLAY_PARTICLE_STAR}},
      {"particles-steam", {SD_GAMEPLAY_PARTICLE_CLOUD_01, SD_GAMEPLAY_PARTICLE_CLOUD_01}},
      {"particles-anvil-trail", {75, 75}},
      {"particles-bubbletrail", {107, 108}},
      {"particles-dollabillz", {102, 106}},
      {"particles-doublerainbow", {232, 232}},
      {"particles-farticles", {SD_GAMEPLAY_PARTICLE_CLOUD_01, SD_GAMEPLAY_PARTICLE_CLOUD_03}},
      {"particles-fire_smokeplume", {SD_GAMEPLAY_PARTICLE_CLOUD_03, SD_GAMEPLAY_PARTICLE_CLOUD_03}},
      {"particles-flowertrail", {113, 116}},
      {"particles-goodluckcharms", {109, 112}},
      {"particles-hearticles", {228, 230}},
      {"particles-mansioncollapse-smoke", {74, 75}},
      {"particles-missile-smoke", {SD_GAMEPLAY_PARTICLE_CLOUD_02, SD_GAMEPLAY_PARTICLE_CLOUD_02}},
      {"particles-rainbow", {231, 231}},
      {"particles-rocketsmoke", {SD_GAMEPLAY_PARTICLE_CLOUD_03, SD_GAMEPLAY_PARTICLE_CLOUD_03}},
      {"particles-sheetmusic", {95, 95, 96, 101}},
      {"particles-sparkle-emitter", {199, 199}},
      {"particles-sparkticles", {199, 199}},
      {"particles-wolffire", {171, 171, SD_GAMEPLAY_PARTICLE_CLOUD_03, SD_GAMEPLAY_PARTICLE_CLOUD_03}},
      {"particles-lid-smokepuff", {60, 60}},
      {"particles-lid-smokepuff2", {60, 60}},
      {"particles-mansioncollapse-bricks", {SD_OVERWORLD_PARTICLES_BRICKS01, SD_OVERWORLD_PARTICLES_BRICKS04}},
      {"particles-mansioncollapse-hay", {SD_OVERWORLD_PARTICLES_HAY01, SD_OVERWORLD_PARTICLES_HAY04}},
      {"particles-mansioncollapse-sticks", {SD_OVERWORLD_PARTICLES_STICKS01, SD_OVERWORLD_PARTICLES_STICKS03}},
      {"particles-pigrun-dustcloud", {SD_OVERWORLD_PARTICLES_SMOKE03, SD_OVERWORLD_PARTICLES_SMOKE03}},
      {"particles-congratufetti", {SD_STORE_CONFETTI_FIRST, SD_STORE_CONFETTI_LAST}},
  };
  return r;
}

bool inRange(const PictureRange& r, int pic) {
  return (pic >= r.first && pic <= r.last) || (pic >= r.first2 && pic <= r.last2);
}

struct EveryEffect : EffectsFixture, ::testing::WithParamInterface<const ParticleEffectDef*> {
  // Checks one frame of every system: pool caps, pictures within the effect's own, finite places.
  void checkFrame(const game::ParticleEffect& fx, std::set<int>& seen) {
    const auto& range = pictureRanges().at(std::string(GetParam()->file));
    for (const auto& sys : fx.systems()) {
      ASSERT_LE(sys->liveCount(), sys->capacity());
      ASSERT_LE(sys->sprites().size(), sys->capacity());
      for (const auto& s : sys->sprites()) {
        const int pic = static_cast<int>(std::floor(s.picture));
        ASSERT_TRUE(inRange(range, pic)) << "picture " << pic;
        ASSERT_TRUE(std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.rot) && std::isfinite(s.sx));
        ASSERT_LE(pic, static_cast<int>(std::static_pointer_cast<eng::QuadListDeck>(sys->deck())->pictureCount()));
        seen.insert(pic);
      }
    }
  }
};

TEST_P(EveryEffect, BurstsFillThePoolAtMostAndPlayOutWithinTheLongestLife) {
  const ParticleEffectDef& def = *GetParam();
  ASSERT_TRUE(pictureRanges().count(std::string(def.file))) << def.file;
  auto fx = game::loadParticleEffect(env(), def);
  fx->setLayer(layer);
  ASSERT_TRUE(fx->plays());
  auto& sys = *fx->systems().front();
  EXPECT_EQ(sys.capacity(), static_cast<std::size_t>(def.capacity));
  ASSERT_TRUE(sys.deck());

  fx->emit(10, 20);
  EXPECT_EQ(sys.liveCount(), static_cast<std::size_t>(std::min(def.burst, def.capacity)));
  // Bursts beyond the pool take only what fits.
  if (def.burst > 0)
    for (int i = 0; i < def.capacity / def.burst + 2; ++i) fx->emit(-30, 5);
  EXPECT_EQ(sys.liveCount(), def.burst > 0 ? sys.capacity() : 0u);
  // Emitters feed the pool while they run (on a moving parent, for the ribbons), never past it.
  const bool hasEmitters = (def.ops & game::effect_op::Emitters) != 0;
  auto mover = std::make_shared<eng::Transform>();
  if (def.ops & game::effect_op::SetParent) fx->setParent(mover);
  if (hasEmitters) fx->start();
  std::set<int> seen;
  for (int i = 0; i < 120; ++i) {
    mover->setLoc(5.0 * i, 0);
    frames(1);
    checkFrame(*fx, seen);
  }
  if (hasEmitters) {
    for (const auto& s : fx->systems()) EXPECT_GT(s->liveCount(), 0u) << def.file;
    fx->stop();
  }
  const double longest = std::max(def.longestLife(), def.second ? def.second->longestLife() : 0.0);
  for (int i = 0; i < fxtest::EffectsFixture::framesFor(longest) + 1; ++i) {
    frames(1);
    checkFrame(*fx, seen);
  }
  for (const auto& s : fx->systems()) {
    EXPECT_EQ(s->liveCount(), 0u) << def.file;
    EXPECT_EQ(s->registerOverflows(), 0u) << def.file << " uses more per-particle values than it reserves";
  }
  // Every picture of the range shows, the last one included (a draw u(a, b) gives a to b - 1).
  const auto& range = pictureRanges().at(std::string(def.file));
  std::set<int> all;
  for (int p = range.first; p <= range.last; ++p) all.insert(p);
  for (int p = range.first2; p <= range.last2; ++p) all.insert(p);
  EXPECT_EQ(seen, all);
}

std::string rowName(const ::testing::TestParamInfo<const ParticleEffectDef*>& info) {
  std::string n(info.param->file.substr(std::string_view("particles-").size()));
  for (char& c : n)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(Rows, EveryEffect,
                         ::testing::ValuesIn(game::allParticleEffects().begin(), game::allParticleEffects().end()),
                         rowName);

struct Effects : EffectsFixture {};

TEST_F(Effects, FiftyRowsEachLoadableByItsRigName) {
  EXPECT_EQ(game::allParticleEffects().size(), 50u);
  auto out = game::loadRig(env(), "rigs/particles-brick.lua");
  ASSERT_EQ(out.size(), 1u);
  auto fx = out[0].asHandle().as<game::ParticleEffect>(game::kParticleEffectHandle);
  ASSERT_TRUE(fx);
  fx->emit(0, 0);
  EXPECT_EQ(fx->systems().front()->liveCount(), 20u);
}

TEST_F(Effects, SceneTablesLoadEveryKeyAndSparklesTwiceIndependently) {
  auto table = game::buildParticleTable(env(), game::kGameplayParticleEffects);
  EXPECT_EQ(table.size(), 44u);
  auto world = game::buildParticleTable(env(), game::kOverworldParticleEffects);
  EXPECT_EQ(world.size(), 8u);
  // Every trail of the item shop finds its effect in the table; "dots" has none.
  for (const auto& t : game::kTrailEffects) EXPECT_TRUE(table.contains(t.key)) << t.trailId;
  EXPECT_EQ(game::trailEffectKey("musicTrail"), "sheetmusic");
  EXPECT_FALSE(game::trailEffectKey("dots"));
  auto a = table.get("sparkles"), b = table.get("hud_sparkles");
  ASSERT_NE(a, b);
  a->emit(0, 0);
  EXPECT_EQ(a->systems().front()->liveCount(), 20u);
  EXPECT_EQ(b->systems().front()->liveCount(), 0u);
}

TEST_F(Effects, AKeyNoEffectAnswersLogsOnceAndPlaysNothing) {
  eng::LogCapture log;
  const std::array<game::ParticleTableEntry, 2> entries = {
      {{"brick", "rigs/particles-brick"}, {"goo", "rigs/particles-goo"}}};
  auto table = game::buildParticleTable(env(), entries);
  EXPECT_EQ(table.size(), 2u);
  for (int i = 0; i < 3; ++i) {
    for (const char* key : {"goo", "slime"}) {  // a file no rig answers; a key not in the table
      auto fx = table.get(key);
      fx->setLayer(layer);
      fx->emit(0, 0);
      fx->start();
      EXPECT_FALSE(fx->plays());
    }
  }
  int goo = 0, slime = 0;
  for (const auto& l : log.lines())
    goo += l.find("\"goo\"") != std::string::npos, slime += l.find("\"slime\"") != std::string::npos;
  EXPECT_EQ(goo, 1);
  EXPECT_EQ(slime, 1);
  EXPECT_TRUE(log.contains("particle table: no particle effect \"rigs/particles-goo\" for the key \"goo\""));
  EXPECT_TRUE(log.contains("particle effect: no effect under the key \"slime\""));
  int lines = 0;
  // An operation the effect lacks is logged once too, and does nothing.
  table.get("brick")->setLoc(1, 2);
  table.get("brick")->setLoc(1, 2);
  lines = 0;
  for (const auto& l : log.lines()) lines += l == "particles-brick has no setLoc";
  EXPECT_EQ(lines, 1);
}

TEST_F(Effects, SharedEffectDrawsInTheLastLayerAndHiddenParticlesKeepAgeing) {
  auto table = game::buildParticleTable(env(), game::kGameplayParticleEffects);
  auto other = game::makeLayer(env());
  auto brick = table.get("brick");
  brick->setLayer(layer);
  brick->emit(0, 0);
  brick->setLayer(other);  // a second rig of the level takes it into its layer
  auto& sys = *brick->systems().front();
  EXPECT_TRUE(other->contains(&sys));
  EXPECT_FALSE(layer->contains(&sys));
  EXPECT_EQ(sys.liveCount(), 20u);
  brick->setVisible(false);
  EXPECT_FALSE(other->contains(&sys));
  frames(fxtest::EffectsFixture::framesFor(0.5));
  EXPECT_EQ(sys.liveCount(), 20u);  // hidden, still alive and ageing
  brick->setVisible(true);
  EXPECT_TRUE(other->contains(&sys));
  // A scene's reset leaves particles in flight.
  scene->reset();
  EXPECT_EQ(sys.liveCount(), 20u);
  frames(fxtest::EffectsFixture::framesFor(3.5));
  EXPECT_EQ(sys.liveCount(), 0u);
}

TEST_F(Effects, DeferredParentAttachesOnStartAndARibbonLeavesNoGap) {
  auto rainbow = game::loadParticleEffect(env(), *game::findParticleEffect("particles-rainbow"));
  rainbow->setLayer(layer);
  auto wolf = std::make_shared<eng::Transform>();
  rainbow->setParent(wolf);
  EXPECT_EQ(rainbow->parent, wolf);
  auto& emitter = *rainbow->emitters().front();
  EXPECT_EQ(emitter.getParent(), nullptr);  // not attached until start
  rainbow->emit(0, 0);
  EXPECT_EQ(rainbow->systems().front()->liveCount(), 0u);  // a ribbon's emit adds nothing
  rainbow->start();
  EXPECT_EQ(emitter.getParent(), wolf);
  frames(1);                       // the first step only notes where the emitter is
  for (int i = 1; i <= 20; ++i) {  // 100 units to the right, one piece every 8
    wolf->setLoc(i * 5.0, 0);
    frames(1);
  }
  auto& sys = *rainbow->systems().front();
  EXPECT_EQ(sys.liveCount(), 12u);
  rainbow->stop();
  EXPECT_EQ(emitter.getParent(), nullptr);
  wolf->setLoc(1000, 0);
  frames(1);
  rainbow->start();
  frames(1);
  EXPECT_EQ(sys.liveCount(), 12u);  // nothing for the jump from 100 to 1000
  wolf->setLoc(1016, 0);
  frames(1);
  EXPECT_EQ(sys.liveCount(), 14u);
  for (const auto& s : sys.sprites()) EXPECT_TRUE(s.x <= 100.5 || s.x >= 1000) << s.x;
}

TEST_F(Effects, EmitterOperationsOfTheirEffects) {
  // The rocket smoke leaves from its offset of the wolf's body.
  auto rocket = game::loadParticleEffect(env(), *game::findParticleEffect("particles-rocketsmoke"));
  auto body = std::make_shared<eng::Transform>();
  body->setLoc(100, 50);
  rocket->setParent(body);
  rocket->setLoc(25, 25);
  rocket->start();
  frames(1);
  auto& sys = *rocket->getSystem();
  ASSERT_GT(sys.liveCount(), 0u);
  for (const auto& s : sys.sprites()) EXPECT_NEAR(s.y, 75, 1);
  // The mansion smoke: emit 48, emit2 2, start bursts 48 at its unparented emitter.
  auto smoke = game::loadParticleEffect(env(), *game::findParticleEffect("particles-mansioncollapse-smoke"));
  auto& ssys = *smoke->systems().front();
  smoke->emit(0, 0);
  EXPECT_EQ(ssys.liveCount(), 48u);
  frames(fxtest::EffectsFixture::framesFor(3) + 1);
  smoke->emit2(-32, -112);
  EXPECT_EQ(ssys.liveCount(), 2u);
  smoke->start();
  EXPECT_EQ(ssys.liveCount(), 48u);  // the pool: 2 + 46 of the 48
  // The anvil feeds the anvil trail's pool from an emitter of its own (interval 0: every step),
  // drawing on the effect's capacity.
  auto trail = game::loadParticleEffect(env(), *game::findParticleEffect("particles-anvil-trail"));
  auto pool = trail->getSystem();
  pool->setPriority(1000);
  auto anvilEmitter = game::makeParticleEmitter(env());
  anvilEmitter->setSystem(pool);
  anvilEmitter->setFrequency(0);
  anvilEmitter->setAngle(45, 135);
  anvilEmitter->setMagnitude(5, 10);
  anvilEmitter->setRadius(32);
  anvilEmitter->start();
  frames(10);
  EXPECT_EQ(pool->liveCount(), 10u);
  EXPECT_FALSE(trail->emitters().front()->isRunning());  // the effect's own emitter never starts
  // The sparkle trail is busy from start until stop.
  auto sparkle = game::loadParticleEffect(env(), *game::findParticleEffect("particles-sparkticles"));
  EXPECT_FALSE(sparkle->isBusy());
  sparkle->start();
  EXPECT_TRUE(sparkle->isBusy());
  sparkle->stop();
  EXPECT_FALSE(sparkle->isBusy());
  // The music trail moves and hides both of its systems.
  auto music = game::loadParticleEffect(env(), *game::findParticleEffect("particles-sheetmusic"));
  ASSERT_EQ(music->systems().size(), 2u);
  music->setLayer(layer);
  for (const auto& s : music->systems()) EXPECT_TRUE(layer->contains(s.get()));
  music->setVisible(false);
  for (const auto& s : music->systems()) EXPECT_FALSE(layer->contains(s.get()));
}

TEST_F(Effects, CleaningUpTheSceneStopsRunningEmitters) {
  auto table = game::buildParticleTable(env(), game::kGameplayParticleEffects);
  auto hearts = table.get("hearticles");
  hearts->setLayer(layer);
  hearts->start();
  ASSERT_TRUE(hearts->emitters().front()->isRunning());
  scene->cleanUp();
  EXPECT_FALSE(hearts->emitters().front()->isRunning());
  EXPECT_FALSE(layer->contains(hearts->systems().front().get()));
  EXPECT_TRUE(scene->particleTable.empty());
}

// A state script that fails: the effect is reported by name and stops; the rest goes on.
void failingRender(eng::Particle& p) {
  if (p.age > 0.1) throw std::runtime_error("bad register");
  p.sprite(1);
}
constexpr ParticleEffectDef kFailing{.file = "particles-failing",
                                     .deck = "gameplay",
                                     .capacity = 16,
                                     .registers = 1,
                                     .burst = 4,
                                     .states = {{{1, 1, nullptr, failingRender}}},
                                     .emitter = {game::EmitterKind::Timed, 0.05, 0, 0, 1, 1, 0},
                                     .parent = game::EmitterParent::Immediate,
                                     .ops = game::effect_op::Emitters | game::effect_op::SetParent};

TEST_F(Effects, AFailingStateScriptStopsItsEffectOnly) {
  auto bad = game::loadParticleEffect(env(), kFailing);
  auto good = game::loadParticleEffect(env(), *game::findParticleEffect("particles-smokepuff"));
  bad->start();
  bad->emit(0, 0);
  good->emit(0, 0);
  eng::LogCapture log;
  frames(10);
  EXPECT_TRUE(log.contains("particles-failing: a state script failed: bad register"));
  EXPECT_FALSE(bad->systems().front()->isRunning());
  EXPECT_EQ(bad->systems().front()->liveCount(), 0u);
  EXPECT_FALSE(bad->isBusy() || bad->emitters().front()->isRunning());
  EXPECT_EQ(good->systems().front()->liveCount(), 48u);
  frames(60);
  EXPECT_EQ(good->systems().front()->liveCount(), 0u);
}

// One capture per effect early in its life (0.4 s, or a fifth of its longest life), with its emitters running
// (on a moving parent for the trails), for looking at.
TEST_F(Effects, CapturesOfEveryEffectMidLife) {
  auto* win = gfxtest::window(256, 256);
  if (!win) GTEST_SKIP() << "no GL";
  std::filesystem::create_directories("out/effects");
  auto vp = std::make_shared<eng::Viewport>();
  vp->setSize(256, 256);
  vp->setScale(512, 512);
  layer->setViewport(vp);
  eng::Renderer renderer(win);
  renderer.setClearColor({0.35f, 0.45f, 0.6f, 1});
  renderer.addRenderPass(layer);
  eng::Image sheet(1280, 640);
  int index = 0;
  for (const ParticleEffectDef* def : game::allParticleEffects()) {
    auto fx = game::loadParticleEffect(env(), *def);
    fx->setLayer(layer);
    auto mover = std::make_shared<eng::Transform>();
    mover->setLoc(-160, -40);
    if (def->ops & game::effect_op::SetParent) fx->setParent(mover);
    if (def->ops & game::effect_op::Emitters) fx->start();
    fx->emit(0, 0);
    const int n = std::max(6, fxtest::EffectsFixture::framesFor(std::min(0.4, def->longestLife() / 5)));
    for (int i = 0; i < n; ++i) {
      mover->setLoc(-160 + 320.0 * i / n, -40 + 40 * std::sin(i * 0.1));
      frames(1);
    }
    renderer.drawFrame();
    const std::string path = "out/effects/" + std::string(def->file) + ".png";
    const eng::Image frame = win->readPixels();
    EXPECT_TRUE(eng::savePng(frame, path)) << path;
    // And a half-size tile of a sheet of all of them, ten to a row, in table order.
    const int tx = (index % 10) * 128, ty = (index / 10) * 128;
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) std::copy_n(frame.at(x * 2, y * 2), 4, sheet.at(tx + x, ty + y));
    ++index;
    fx->setLayer(nullptr);
    if (def->ops & game::effect_op::Emitters) fx->stop();
  }
  EXPECT_TRUE(eng::savePng(sheet, "out/effects/all-effects.png"));
}

}  // namespace
