// Headless loads of a fixture small level and a fixture big level through the navigator: layers
// and their order, physics bodies, cannons and their settings, enemies, anchors, the warnings,
// the failures, the death callback and the kill walls.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "code/content/content_factories.hpp"
#include "code/context.hpp"
#include "code/elements/layer_element.hpp"
#include "code/elements/navigator.hpp"
#include "code/elements/registry.hpp"
#include "code/kinds/camera.hpp"
#include "code/kinds/camera_anchor.hpp"
#include "code/kinds/group.hpp"
#include "code/kinds/textbox.hpp"
#include "code/kinds/tiled_map.hpp"
#include "code/res/resource_registry.hpp"
#include "code/res/sprite_decks.hpp"
#include "code/res/tiled.hpp"
#include "engine/anim/action_manager.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/particles/particle_driver.hpp"
#include "lua/runtime.hpp"
#include "rigs/gameplay/gameplay_pausemenu.hpp"
#include "rigs/gameplay/hud_counters.hpp"
#include "rigs/gameplay/patrol_ai.hpp"
#include "rigs/level/gameplay_cannon.hpp"
#include "rigs/level/level_rig_args.hpp"
#include "rigs/level/physics_object.hpp"
#include "rigs/physics/physics_pig.hpp"
#include "scenes/gameplay/play_machine.hpp"
#include "scenes/gameplay/scene_gameplay.hpp"
#include "shell/constants/game_constants_lua.hpp"
#include "shell/levels/background_definition.hpp"
#include "shell/levels/tile_kinds.hpp"
#include "shell/shell_context.hpp"
#include "shell/start/dev_switches.hpp"
#include "support/fixed_step_context.hpp"

namespace {

struct GameplayLoad : ::testing::Test {
  eng::Engine engine;
  eng::ActionManager actions{engine};
  eng::ParticleDriver particles{engine};
  lua::Runtime lua;
  game::ShellContext ctx;
  std::shared_ptr<game::Navigator> nav = std::make_shared<game::Navigator>();

  GameplayLoad() {
    ctx.screen.logical.unitsY = 640;
    testsupport::installFixedStepContext(ctx, engine, {&actions, nullptr, &lua, nav});
    ctx.config = std::make_shared<game::DevSwitches>();
    game::installGameConstants(lua);
    game::installContentGlobals(lua);
    game::registerFontsAndSpriteDecks();
    game::installSpriteIndices(lua);
  }
  std::vector<std::shared_ptr<game::Scene>> loaded;
  ~GameplayLoad() override {
    nav->clearStack();
    // Scenes loaded but never made current are cleaned up here, while the engine still runs.
    for (auto& sc : loaded) sc->cleanUp();
    game::res().runGarbageCollector();
    game::GameContext::setCurrent(nullptr);
    eng::Engine::setInstance(nullptr);
  }
  std::shared_ptr<game::GameplayScene> load(const std::string& level) {
    auto s = nav->loadScene("scene-gameplay", {lua::Value(level)});
    if (s) loaded.push_back(s);
    return std::static_pointer_cast<game::GameplayScene>(s);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.step();
  }
};

TEST_F(GameplayLoad, ASmallLevelLoadsItsLayersBodiesCannonsEnemiesAndAnchors) {
  eng::LogCapture log;
  auto s = load("tests/fixtures/levels/small-level.lua");
  EXPECT_EQ(s->lastEvent, game::GameplayScene::EVENT_LOADED);
  EXPECT_EQ(s->levelName, "tests/fixtures/levels/small-level.lua");
  EXPECT_FALSE(s->bigLevel);

  // Background entries with the two effects layers before entry 2 (main 3, no FXLayerInsert).
  const auto& bg = s->background.layers;
  ASSERT_EQ(bg.size(), 4u);
  EXPECT_EQ(bg[2], s->worldLayer);
  const std::vector<std::shared_ptr<game::Layer>> order = {bg[0],           s->effectsBackLayer, s->effectsFrontLayer,
                                                           bg[1],           s->worldLayer,       bg[3],
                                                           s->overlayLayer, s->hudLayer,         s->topLayer};
  EXPECT_EQ(s->getLayers(), order);
  // The 44 effects, made once; the two sparkle keys hold two instances of one effect.
  EXPECT_EQ(s->particleTable.size(), 44u);
  EXPECT_NE(s->particleTable.get("sparkles"), s->particleTable.get("hud_sparkles"));
  EXPECT_EQ(s->particleTable.get("sparkles")->name(), s->particleTable.get("hud_sparkles")->name());
  EXPECT_EQ(bg[0]->camera.get(), static_cast<eng::Transform*>(s->camera.get()));
  EXPECT_EQ(s->hudLayer->camera, nullptr);
  // The shades: "mg" has backShade and foreShade, and back wins; the cloud follows the sky colour.
  ASSERT_EQ(s->background.props.size(), 3u);
  EXPECT_EQ(s->background.props[0]->colorSource(), s->background.ambientColor);
  EXPECT_EQ(s->background.props[1]->shader(), s->background.backShader);
  EXPECT_EQ(s->background.props[2]->colorSource(), nullptr);
  ASSERT_EQ(s->background.clouds.size(), 1u);
  EXPECT_EQ(s->background.clouds[0]->colorSource(), s->background.skyColor);
  ASSERT_TRUE(s->background.clearColor);
  s->background.ambientColor->set(0.5, 0, 0, 1);
  EXPECT_NEAR(s->background.clearColor->value().r, 78.0 / 255 * 0.5, 1e-5);
  EXPECT_NEAR(s->background.clearColor->value().g, 0, 1e-6);

  // Bodies: the box, the polygon, the collision tile, two bricks (one mirrored), the pig, the gem's
  // sensor, the floor and the two kill walls, and the wolf's with its four bombs. The hidden
  // layer's markers build nothing.
  EXPECT_EQ(s->world->bodyCount(), 15);
  EXPECT_TRUE(log.contains("WARNING: can't find rig named mystery-kind"));

  ASSERT_EQ(s->cannons.size(), 1u);
  auto cannon = std::dynamic_pointer_cast<game::GameplayCannon>(s->cannons[0]);
  ASSERT_NE(cannon, nullptr);
  EXPECT_EQ(cannon->id, 1);
  EXPECT_EQ(cannon->initialUses, 4);
  EXPECT_EQ(cannon->getRemaining(), 4);
  EXPECT_DOUBLE_EQ(cannon->barrelRotation(), 0);
  EXPECT_TRUE(cannon->single());
  EXPECT_EQ(cannon->phase(), game::GameplayCannon::Phase::Occupied);
  EXPECT_EQ(s->currentCannon, s->cannons[0]);
  EXPECT_EQ(s->totalShots, 4);
  // A "cannon-stand": its 256 x 320 footprint hangs from its marker (column 2, row 8); the stand
  // drops the group 60 below the centre, the anchor stays there, the barrel sits 100 up, 3 left.
  const double cx = 32 + 128, cy = (20 - 8 - 1) * 16 - 208 - 160;
  EXPECT_DOUBLE_EQ(cannon->getLoc().x, cx);
  EXPECT_DOUBLE_EQ(cannon->getLoc().y, cy - 60);
  EXPECT_DOUBLE_EQ(cannon->getAnchor()->getLoc().y, cy);
  EXPECT_DOUBLE_EQ(cannon->barrel->getWorldLoc().x, cx - 3);
  EXPECT_DOUBLE_EQ(cannon->barrel->getWorldLoc().y, cy + 40);
  EXPECT_DOUBLE_EQ(cannon->getIconLoc().y, cy + 40);
  EXPECT_EQ(cannon->getTutorial(), std::optional<int>(7));
  EXPECT_EQ(cannon->getTutorial(), std::nullopt);

  ASSERT_EQ(s->enemies.size(), 1u);
  EXPECT_EQ(s->livingEnemies, 1);
  EXPECT_EQ(s->enemiesAtLoad, 1);
  auto* pig = dynamic_cast<game::Pig*>(&s->enemies[0]->element());
  ASSERT_NE(pig, nullptr);
  auto patrol = std::dynamic_pointer_cast<game::PatrolWalker>(pig->AI);
  ASSERT_TRUE(patrol);
  EXPECT_EQ(patrol->left, 384);
  EXPECT_EQ(patrol->right, 512);
  EXPECT_TRUE(pig->hasAI);

  ASSERT_EQ(s->anchors.size(), 2u);
  EXPECT_DOUBLE_EQ(s->anchors.at(2)->getLoc().x, 544);
  EXPECT_EQ(s->bounds.width, 640);
  EXPECT_EQ(s->bounds.top, -420 + 320);
  EXPECT_TRUE(s->leftKillWall && s->rightKillWall);
}

TEST_F(GameplayLoad, ABigLevelDrawsItsOwnMapAsItsBackground) {
  auto s = load("tests/fixtures/levels/big-level.lua");
  EXPECT_TRUE(s->bigLevel);
  EXPECT_EQ(s->levelMap, s->background.map);
  ASSERT_EQ(s->background.props.size(), 2u);  // the invisible first layer and the markers draw nothing
  EXPECT_EQ(s->background.props[0]->mapLayer->name, "bgWindows");
  const auto& bg = s->background.layers;
  const std::vector<std::shared_ptr<game::Layer>> order = {bg[0],       s->effectsBackLayer, s->effectsFrontLayer,
                                                           bg[1],       s->worldLayer,       s->overlayLayer,
                                                           s->hudLayer, s->topLayer};
  EXPECT_EQ(s->getLayers(), order);
  // The collision tile, the floor, two walls and the ceiling, and the wolf with its four bombs; no
  // kill walls.
  EXPECT_EQ(s->world->bodyCount(), 10);
  EXPECT_FALSE(s->leftKillWall);
  EXPECT_EQ(s->bounds.lower, -300);
  EXPECT_EQ(s->bounds.top, -300 + 512);
  EXPECT_EQ(s->definition.cheatMode, game::levels::CheatMode::Mansion);
  ASSERT_EQ(s->cannons.size(), 1u);
  // The mansion frame's k is 80: the float cannon's marker at column 1, row 4 of 64-pixel cells.
  auto cannon = std::dynamic_pointer_cast<game::GameplayCannon>(s->cannons[0]);
  ASSERT_NE(cannon, nullptr);
  EXPECT_DOUBLE_EQ(cannon->getLoc().y, (8 - 4 - 1) * 64 - 240 - 64);
  EXPECT_EQ(cannon->initialUses, 3);
}

TEST_F(GameplayLoad, AnEnemyDyingTwiceCountsOnceAndARestartCountsItAgain) {
  auto s = load("tests/fixtures/levels/small-level.lua");
  auto* pig = dynamic_cast<game::Pig*>(&s->enemies[0]->element());
  pig->death();
  pig->death();
  EXPECT_EQ(s->livingEnemies, 0);
  EXPECT_EQ(s->killsThisShot, 1);
  s->restartLevel();
  EXPECT_EQ(s->livingEnemies, 1);
  pig->death();
  EXPECT_EQ(s->livingEnemies, 0);
}

// The HUD counters: the scene's points reach the score counter, a restart redraws "00000" and
// leaves the level's coins; the coin counter starts hidden, following the saved total.
TEST_F(GameplayLoad, PointsReachTheScoreCounterAndARestartRedrawsItsZeros) {
  auto s = load("tests/fixtures/levels/small-level.lua");
  auto score = s->scoreCounter;
  auto coins = s->coinCounter;
  ASSERT_TRUE(score && coins);
  EXPECT_EQ(coins->mode, game::CoinCounter::Mode::Override);
  EXPECT_EQ(coins->text->isVisible(), std::optional<bool>(false));
  s->addScore(250);
  EXPECT_EQ(score->text->text(), "00250");
  coins->addGameplayCoins(20);
  s->restartLevel();
  EXPECT_EQ(score->getScore(), 0);
  EXPECT_EQ(score->text->text(), "00000");
  EXPECT_EQ(coins->getGameplayCoins(), 20);
}

// The small level's walking pig (bounds 384 to 512, speed 25): it walks left first, turns on the
// first frame it is 32 inside either bound, a stop halts it, a restart walks it again; knocked 50
// up it keeps its velocity and walks no more. The body is placed by hand to reach each case.
TEST_F(GameplayLoad, AWalkingPigPatrolsItsBoundsAndStopsForGoodWhenKnockedOff) {
  auto s = load("tests/fixtures/levels/small-level.lua");
  auto* pig = dynamic_cast<game::Pig*>(&s->enemies[0]->element());
  ASSERT_NE(pig, nullptr);
  auto patrol = std::dynamic_pointer_cast<game::PatrolWalker>(pig->AI);
  ASSERT_TRUE(patrol);
  const double y = patrol->startY;
  auto body = [&]() -> eng::Body& { return *pig->physics->body; };  // a restart makes a new body
  auto place = [&](double x, double atY) {
    body().setLoc(x, atY);
    frames(2);
    return body().getLinearVelocity().x;
  };
  // The map's ramp and brick hold the pig between 417 and 447, so the turns are tried with the
  // bounds narrowed to 400 and 470 (turning at 432 and 438).
  patrol->left = 400;
  patrol->right = 470;
  EXPECT_TRUE(pig->hasAI);
  EXPECT_NEAR(place(450, y), -25, 1);
  EXPECT_NEAR(place(430, y), 25, 1);  // turned past the left bound plus 32
  EXPECT_EQ(pig->getScl().x, -1);
  EXPECT_NEAR(place(435, y), 25, 1);
  EXPECT_NEAR(place(445, y), -25, 1);  // turned past the right bound minus 32
  EXPECT_EQ(pig->getScl().x, 1);

  patrol->stop();
  EXPECT_FALSE(pig->hasAI);
  EXPECT_NEAR(place(440, y), 0, 1);
  s->restartLevel();
  EXPECT_TRUE(pig->hasAI);
  EXPECT_NEAR(place(440, patrol->startY), -25, 1);

  body().setLoc(440, patrol->startY + 50);
  body().setLinearVelocity(120, 0);
  frames(2);
  EXPECT_FALSE(pig->hasAI);  // knocked off its path
  EXPECT_NEAR(body().getLinearVelocity().x, 120, 1);
  EXPECT_GT(place(420, patrol->startY + 50), 60);  // and it walks no more
}

// An enemy the patrol cannot walk (none here) logs the error and the level goes on unpatrolled.
TEST_F(GameplayLoad, APatrolWithoutAWalkingEnemyLogsItsError) {
  eng::LogCapture log;
  auto s = load("tests/fixtures/levels/small-level.lua");
  EXPECT_TRUE(game::loadRig(s->env(), "gameplay-AI-patrolling", {lua::Value(), 0, 100}).empty());
  EXPECT_TRUE(log.contains(game::kPatrolMissingWalk));
}

// Counts the kill walls' moves; restarts go on to the real machines.
struct CountingHooks : game::GameplayHooks {
  std::weak_ptr<game::PlayMachine> machine;
  int nextShots = 0;
  void enterNextShot() override { ++nextShots; }
  void restart() override {
    if (auto m = machine.lock()) m->restart();
  }
};

TEST_F(GameplayLoad, AKillWallMovesToTheNextShotOncePerShotUnlessTheShotMovesOn) {
  auto s = load("tests/fixtures/levels/small-level.lua");
  auto hooks = std::make_shared<CountingHooks>();
  hooks->machine = s->playMachine;
  s->hooks = hooks;
  const int& nextShots = hooks->nextShots;
  for (int i = 0; i < 5; ++i) s->leftKillWall->publish(game::Boundary::EVENT_KILL);
  frames(30);
  EXPECT_EQ(nextShots, 0);
  frames(40);
  EXPECT_EQ(nextShots, 1);
  // A restart in the second of waiting drops the move.
  s->rightKillWall->publish(game::Boundary::EVENT_KILL);
  s->restartLevel();
  frames(90);
  EXPECT_EQ(nextShots, 1);
  // Nothing moves once the last enemy is gone.
  auto* pig = dynamic_cast<game::Pig*>(&s->enemies[0]->element());
  pig->death();
  s->leftKillWall->publish(game::Boundary::EVENT_KILL);
  frames(90);
  EXPECT_EQ(nextShots, 1);
}

// The shipped background files over their maps: every entry finds its map layer, every script runs.
TEST_F(GameplayLoad, EveryBackgroundFileBuildsItsLayers) {
  const struct {
    const char* file;
    int props, insert;
    bool clear, clouds, lights;
  } cases[] = {{"game-backgrounds/forest.lua", 4, 3, true, true, false},
               {"game-backgrounds/cave.lua", 4, 4, true, false, false},
               {"game-backgrounds/city.lua", 5, 4, true, false, true},
               {"game-backgrounds/moon.lua", 6, 5, false, false, false}};
  for (const auto& c : cases) {
    auto scene = game::Scene::create<game::GameplayScene>(nav.get());
    auto world = game::makeLayer(scene->env());
    const auto def = game::levels::readBackgroundFile(lua, c.file);
    const auto bg = game::buildLevelBackground(scene->env(), def, c.file, *def.tiledFile, world);
    EXPECT_EQ(static_cast<int>(bg.props.size()), c.props) << c.file;
    EXPECT_EQ(bg.effectsInsert, c.insert) << c.file;
    EXPECT_EQ(bg.layers[static_cast<std::size_t>(bg.mainNumber) - 1], world) << c.file;
    EXPECT_EQ(bool(bg.clearColor), c.clear) << c.file;
    EXPECT_EQ(!bg.clouds.empty(), c.clouds) << c.file;
    if (c.clouds) {
      EXPECT_GE(bg.clouds.size(), 5u);
      EXPECT_LE(bg.clouds.size(), 8u);
    }
    EXPECT_EQ(bg.spotlights.size(), c.lights ? 3u : 0u) << c.file;
    scene->cleanUp();
  }
}

TEST_F(GameplayLoad, BackgroundFailuresNameTheFileAndTheLayer) {
  auto scene = game::Scene::create<game::GameplayScene>(nav.get());
  auto world = game::makeLayer(scene->env());
  auto def = game::levels::readBackgroundFile(lua, "tests/fixtures/levels/background.lua");
  const auto message = [&](const std::string& map) -> std::string {
    try {
      game::buildLevelBackground(scene->env(), def, "tests/fixtures/levels/background.lua", map, world);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "built";
  };
  EXPECT_EQ(message("tests/fixtures/levels/no-map.lua"),
            "could not find background tiled file named \"tests/fixtures/levels/no-map.lua\" specified in "
            "\"tests/fixtures/levels/background.lua\"");
  def.layers[1].name = "middle";
  EXPECT_EQ(message("tests/fixtures/levels/background-map.lua"),
            "layer 2 was expected to be \"middle\", but was \"mg\" instead.");
  scene->cleanUp();
}

TEST_F(GameplayLoad, FailuresNameTheFileAndWhatIsMissing) {
  const auto fail = [this](const std::string& level) -> std::string {
    try {
      load(level);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "loaded";
  };
  EXPECT_EQ(fail("tests/fixtures/levels/none.lua"),
            "could not find level data file named \"tests/fixtures/levels/none.lua\"");
  EXPECT_EQ(fail("tests/fixtures/levels/no-start-cannon.lua"),
            "tests/fixtures/levels/big-map-no-start.lua: no cannon has id 1 (every level needs its start cannon)");
  EXPECT_EQ(nav->stack().size(), 0u);
}

// The shipped level definitions whose background is there (the mansions carry theirs), each with
// its table as the level reads it.
std::vector<std::pair<std::string, lua::Value>> shippedLevels(lua::Runtime& lua) {
  std::vector<std::pair<std::string, lua::Value>> out;
  for (const auto& f : std::filesystem::directory_iterator("game-levels")) {
    const std::string path = f.path().generic_string();
    if (path.find("test-list") != std::string::npos) continue;
    lua::TableRef env = lua.newContentEnvironment();
    env.set("LOW_END_DEVICE", lua::Value(false));
    const lua::Value def = lua.runFile(path, env)[0];
    const lua::Value& bgFile = def.field("backgroundDataFile");
    if (bgFile.isString() && !std::filesystem::exists(bgFile.asString()))
      continue;  // a missing background is levelcheck's to report
    out.emplace_back(path, def);
  }
  return out;
}

// Every shipped level whose background is there builds through the real scene with the rigs of
// every tile kind, with no warning or error line: its enemies,
// its start cannon and the anchors of its preview.
TEST_F(GameplayLoad, EveryShippedLevelBuildsWithNoWarning) {
  int built = 0;
  for (const auto& [path, def] : shippedLevels(lua)) {
    SCOPED_TRACE(path);
    eng::LogCapture log;
    auto s = load(path);
    EXPECT_EQ(s->lastEvent, game::GameplayScene::EVENT_LOADED);
    for (const auto& line : log.lines())
      EXPECT_TRUE(line.find("WARNING") == std::string::npos && line.find("error") == std::string::npos) << line;
    EXPECT_GT(s->livingEnemies, 0);
    ASSERT_TRUE(s->currentCannon);
    EXPECT_EQ(s->currentCannon->asCannon()->id, 1);
    if (def.field("previewGroup").isNumber()) {
      const lua::Value& g =
          def.field("groups").asTable().array.at(static_cast<std::size_t>(def.field("previewGroup").asNumber()) - 1);
      if (g.field("anchors").isTable()) {
        for (const auto& a : g.field("anchors").asTable().array)
          EXPECT_TRUE(s->anchors.count(static_cast<int>(a.asNumber())));
      }
    }
    nav->clearStack();
    ++built;
  }
  // The mansions carry their backgrounds; once the four world backgrounds are there, every level.
  int backgrounds = 0;
  for (const char* b : {"forest", "cave", "city", "moon"})
    backgrounds += std::filesystem::exists(std::string("game-backgrounds/") + b + ".lua");
  EXPECT_EQ(built, backgrounds == 4 ? 202 : 12) << "levels built";
}

}  // namespace

namespace {

TEST_F(GameplayLoad, TheCheatButtonLightsOnlyWhereTheLevelHasCheats) {
  auto s = load("tests/fixtures/levels/small-level.lua");
  EXPECT_FALSE(s->cheatButton->button->isClickEnabled());
  EXPECT_FLOAT_EQ(s->cheatButton->color().a, 0.25f);
  s->cheatSetClickEnabled(true);
  EXPECT_TRUE(s->cheatButton->button->isClickEnabled());
  EXPECT_FLOAT_EQ(s->cheatButton->color().r, 1);
  s->cheatSetClickEnabled(false);
  EXPECT_FALSE(s->cheatButton->button->isClickEnabled());
  nav->clearStack();

  auto off = load("tests/fixtures/levels/small-level-no-cheats.lua");
  off->cheatSetClickEnabled(true);
  EXPECT_FALSE(off->cheatButton->button->isClickEnabled());
  EXPECT_FLOAT_EQ(off->cheatButton->color().r, 0.25f);
  EXPECT_FALSE(off->pauseButton->button->isClickEnabled());
}

TEST_F(GameplayLoad, AMessageShowsForItsTimeAndGoes) {
  auto s = load("tests/fixtures/levels/small-level.lua");
  s->showMessage("NOT ENOUGH COINS");
  frames(60);
  EXPECT_EQ(s->messageText->isVisible(), true);
  EXPECT_NEAR(s->messageBox->getScl().x, 1, 1e-6);
  frames(80);
  EXPECT_EQ(s->messageText->isVisible(), false);  // the group hides its children
  EXPECT_EQ(s->messageText->text(), "");
}

}  // namespace

#include <filesystem>

#include "engine/gfx/renderer.hpp"
#include "engine/gfx/viewport.hpp"
#include "engine/physics/physics_debug_draw.hpp"
#include "support/gfx_test_support.hpp"

namespace {

// A frame of the loaded small level with the physics debug view on, written to
// out/gameplay-small-level.png: the background layers, the terrain row, the bodies' outlines.
TEST_F(GameplayLoad, TheLoadedLevelDrawsWithItsPhysicsDebugView) {
  eng::Window* win = gfxtest::window(480, 320);
  if (!win) GTEST_SKIP() << "no GL";
  auto vp = std::make_shared<eng::Viewport>();
  vp->setSize(480, 320);
  vp->setScale(960, 640);
  ctx.viewport = vp;
  ctx.config->SHOW_BOX2D_DEBUG = true;
  ctx.config->SHOW_LEVEL_ANCHOR_DEBUG = true;
  auto s = load("tests/fixtures/levels/small-level.lua");
  ASSERT_TRUE(s->debugLayer);
  EXPECT_EQ(s->getLayers().back(), s->debugLayer);
  s->camera->setLoc(320, 0);
  eng::Renderer r(win, &engine);
  r.setRenderPasses({s->getLayers().begin(), s->getLayers().end()});
  r.setClearColor(s->background.clearColor);
  r.drawFrame();
  std::filesystem::create_directories("out");
  EXPECT_TRUE(r.capturePng("out/gameplay-small-level.png"));
  EXPECT_GE(std::static_pointer_cast<eng::PhysicsDebugDraw>(s->debugDraw)->shapesDrawn(), 9);
  ctx.viewport.reset();
}

}  // namespace

#include "engine/input/touch_sensor.hpp"

namespace {

TEST_F(GameplayLoad, OnAndroidTheBackButtonPausesFromTheLoadOn) {
  eng::TouchSensor touch(engine);
  ctx.touch = &touch;
  ctx.flags.ANDROID_DEVICE = true;
  auto s = load("tests/fixtures/levels/small-level.lua");
  s->pausePressed = true;
  EXPECT_TRUE(touch.pressBack());
  EXPECT_FALSE(s->pausePressed);
  frames(2);
  EXPECT_TRUE(s->pauseMenuOpen());
  s->pauseMenu->forceClose();
  for (int i = 0; i < 300 && s->pauseMenuOpen(); ++i) frames(1);
  ASSERT_FALSE(s->pauseMenuOpen());
  s->installIgnoringBackHandler();
  EXPECT_TRUE(touch.pressBack());
  frames(2);
  EXPECT_FALSE(s->pauseMenuOpen());
  nav->clearStack();
  ctx.touch = nullptr;
}

}  // namespace

#include "code/kinds/particles.hpp"
#include "code/kinds/sprite.hpp"
#include "code/mixins/flash_anim.hpp"
#include "code/res/flash.hpp"
#include "rigs/background/background_torch.hpp"
#include "rigs/sound/sound_ambient.hpp"

namespace {

// The effects of a level's background: its script lights three wall torches on its "mg" layer
// (the last at that layer's origin), and its ambient sounds give the level an ambient player.
TEST_F(GameplayLoad, ABackgroundLightsItsTorchesAndBuildsItsAmbientPlayer) {
  auto s = load("tests/fixtures/levels/torch-level.lua");
  ASSERT_EQ(s->lastEvent, game::GameplayScene::EVENT_LOADED);
  const auto& torchFrames = nav->flashAnimTable.at(game::kTorchFlipbook)->data.frames;
  int flames = 0, glows = 0, atOrigin = 0;
  for (const auto& p : s->background.layers.at(1)->props()) {
    auto sprite = std::dynamic_pointer_cast<game::Sprite>(p);
    if (!sprite || !sprite->flash || !sprite->flash->loaded()) continue;
    const unsigned first = sprite->flash->frames().front().id;
    flames += first == torchFrames.at(game::kTorchFlameFirst - 1).id && p->priority() == 1;
    glows += first == torchFrames.at(game::kTorchGlowFirst - 1).id && p->blendMode() == eng::BlendMode::Add;
    atOrigin += p->getWorldLoc().x == 0 && p->getWorldLoc().y == 0;
  }
  EXPECT_EQ(flames, 3);
  EXPECT_EQ(glows, 3);
  EXPECT_EQ(atOrigin, 2);
  frames(30);  // they run by themselves
  ASSERT_TRUE(s->ambientPlayer);
  ASSERT_EQ(s->ambientPlayer->channels().size(), 1u);
  EXPECT_EQ(s->ambientPlayer->channels()[0].sounds.size(), 2u);
  EXPECT_DOUBLE_EQ(s->ambientPlayer->channels()[0].def.volume, 0.2);
}

// A frame of the torch level in play: the torches on the background, a big blast and a pig's
// death on the effects layer, written to out/effects/gameplay-effects.png.
TEST_F(GameplayLoad, EffectsOfALevelDrawInItsLayers) {
  eng::Window* win = gfxtest::window(480, 320);
  if (!win) GTEST_SKIP() << "no GL";
  auto vp = std::make_shared<eng::Viewport>();
  vp->setSize(480, 320);
  vp->setScale(960, 640);
  ctx.viewport = vp;
  auto s = load("tests/fixtures/levels/torch-level.lua");
  for (const char* key : {"explosion_big", "explosion_big_stars", "pigsplode", "pigfetti"})
    s->particleTable.get(key)->setLayer(s->effectsFrontLayer);
  s->particleTable.get("explosion_big")->emit(420, -120);
  s->particleTable.get("explosion_big_stars")->emit(420, -120);
  s->particleTable.get("pigsplode")->emit(160, -180);
  s->particleTable.get("pigfetti")->emit(160, -180);
  frames(20);
  EXPECT_GT(s->particleTable.get("pigfetti")->systems().front()->liveCount(), 0u);
  s->camera->setLoc(320, 0);
  eng::Renderer r(win, &engine);
  r.setRenderPasses({s->getLayers().begin(), s->getLayers().end()});
  r.setClearColor(s->background.clearColor);
  r.drawFrame();
  std::filesystem::create_directories("out/effects");
  EXPECT_TRUE(r.capturePng("out/effects/gameplay-effects.png"));
  ctx.viewport.reset();
}

// The levels whose every marked kind has its rig stand still before their first shot: three
// seconds of the level's physics (its preview and more) leave every pig alive and where it was.
TEST_F(GameplayLoad, ShippedLevelsOfRealRigsStandStillBeforeTheFirstShot) {
  auto real = [](const std::string& kind) { return game::levels::findTileRig(kind) != nullptr; };
  int checked = 0;
  for (const auto& [path, def] : shippedLevels(lua)) {
    auto map = game::tiled::loadFile(lua, def.field("tiledFile").asString());
    bool allReal = true;
    for (const auto& t : map.propertyTiles) allReal = allReal && real(t.properties.field("type").asString());
    if (!allReal) continue;
    SCOPED_TRACE(path);
    auto s = load(path);
    std::vector<eng::Vec2> start;
    for (const auto& e : s->enemies) start.push_back(dynamic_cast<game::Sprite&>(e->element()).getLoc());
    const int living = s->livingEnemies;
    for (int i = 0; i < 180; ++i) s->world->step(1.0 / 60);
    EXPECT_EQ(s->livingEnemies, living);
    for (std::size_t i = 0; i < s->enemies.size(); ++i) {
      const eng::Vec2 now = dynamic_cast<game::Sprite&>(s->enemies[i]->element()).getLoc();
      EXPECT_LT(std::hypot(now.x - start[i].x, now.y - start[i].y), 24)
          << "enemy " << i << " from " << start[i].x << "," << start[i].y << " to " << now.x << "," << now.y;
    }
    nav->clearStack();
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

}  // namespace

#include "rigs/physics/blocks_static.hpp"
#include "rigs/physics/physics_boar.hpp"

namespace {

// The last city level with its real static blocks and the boar that guards it, written to
// out/gameplay-city-boar.png with the physics debug view: the girders' outlines over their
// pictures, the boar standing beside the last house.
TEST_F(GameplayLoad, TheLastCityLevelDrawsItsGirdersAndItsBoar) {
  eng::Window* win = gfxtest::window(480, 320);
  if (!win) GTEST_SKIP() << "no GL";
  auto vp = std::make_shared<eng::Viewport>();
  vp->setSize(480, 320);
  vp->setScale(960, 640);
  ctx.viewport = vp;
  ctx.config->SHOW_BOX2D_DEBUG = true;
  auto s = load("game-levels/new-city-15-hard.lua");
  std::shared_ptr<game::Boar> boar;
  for (const auto& e : s->enemies)
    if (auto b = std::dynamic_pointer_cast<game::Boar>(e)) boar = b;
  ASSERT_NE(boar, nullptr);
  int girders = 0;
  for (const auto& o : s->objects)
    if (std::dynamic_pointer_cast<game::StaticBlock>(o)) ++girders;
  EXPECT_GT(girders, 0);
  for (int i = 0; i < 60; ++i) {
    s->world->step(1.0 / 60);
    engine.step();
  }
  EXPECT_FALSE(boar->isDestroyed());
  const auto at = boar->location();
  s->camera->setLoc(at.x - 300, at.y + 120);
  s->camera->setScl(1, 1);
  eng::Renderer r(win, &engine);
  r.setRenderPasses({s->getLayers().begin(), s->getLayers().end()});
  r.setClearColor(s->background.clearColor);
  r.drawFrame();
  std::filesystem::create_directories("out");
  EXPECT_TRUE(r.capturePng("out/gameplay-city-boar.png"));
  ctx.viewport.reset();
}

}  // namespace

namespace {

// The four older background files, which no level names, over the maps their `tiledMapFile`
// names: each map is in the older export form (it sets `map`), and every entry finds its map layer.
TEST_F(GameplayLoad, EveryOlderBackgroundFileMatchesItsMap) {
  const struct {
    const char* name;
    int props;
  } cases[] = {{"alpine", 12}, {"beach", 15}, {"orchard", 15}, {"sewer", 31}};
  for (const auto& c : cases) {
    const std::string file = std::string("game-backgrounds/") + c.name + ".lua";
    const std::string map = std::string("resources/build/tilemap-lua-files/backgrounds/") + c.name + ".lua";
    const auto raw = lua.readTableFile(file, lua.newContentEnvironment(), "");
    EXPECT_EQ(raw.table.field("tiledMapFile").asString(), map);
    const auto tiles = game::tiled::loadFile(lua, map);
    EXPECT_FALSE(tiles.returned) << map;  // the 0.7 line's form
    auto scene = game::Scene::create<game::GameplayScene>(nav.get());
    auto world = game::makeLayer(scene->env());
    // The older key set has no tiledFile: its layers read as those of an inline definition.
    auto def = game::levels::readBackgroundTable(raw.table, file, true);
    const auto bg = game::buildLevelBackground(scene->env(), def, file, map, world);
    EXPECT_EQ(static_cast<int>(bg.props.size()), c.props) << file;
    EXPECT_EQ(bg.layers[static_cast<std::size_t>(bg.mainNumber) - 1], world) << file;
    scene->cleanUp();
  }
}

}  // namespace

#include "code/kinds/camera.hpp"

namespace {

// The older alpine background drawn whole, written to out/background-alpine.png.
TEST_F(GameplayLoad, TheOlderAlpineBackgroundDraws) {
  eng::Window* win = gfxtest::window(512, 160);
  if (!win) GTEST_SKIP() << "no GL";
  auto vp = std::make_shared<eng::Viewport>();
  vp->setSize(512, 160);
  vp->setScale(2048, 640);
  ctx.viewport = vp;
  const std::string file = "game-backgrounds/alpine.lua";
  const auto raw = lua.readTableFile(file, lua.newContentEnvironment(), "");
  auto scene = game::Scene::create<game::GameplayScene>(nav.get());
  auto world = game::makeLayer(scene->env());
  auto def = game::levels::readBackgroundTable(raw.table, file, true);
  const auto bg =
      game::buildLevelBackground(scene->env(), def, file, raw.table.field("tiledMapFile").asString(), world);
  auto camera = game::makeCamera(scene->env());
  camera->setLoc(1024, -30);  // the map's middle: 2048 x 640 from (0, -350)
  for (const auto& l : bg.layers) l->setCamera(camera);
  eng::Renderer r(win, &engine);
  r.setRenderPasses({bg.layers.begin(), bg.layers.end()});
  r.drawFrame();
  std::filesystem::create_directories("out");
  EXPECT_TRUE(r.capturePng("out/background-alpine.png"));
  ctx.viewport.reset();
  scene->cleanUp();
}

}  // namespace

#include "rigs/physics/hazards.hpp"
#include "rigs/physics/moving_platforms.hpp"
#include "rigs/physics/propellers.hpp"

namespace {

// The map objects on the cells of a propeller, a moving platform and a moving cannon set them
// going; the moving cannon counts among the level's cannons with its id and shots.
TEST_F(GameplayLoad, MapObjectsSetTheMechanismsGoing) {
  eng::LogCapture log;
  auto s = load("tests/fixtures/levels/mechanism-level.lua");
  ASSERT_EQ(s->lastEvent, game::GameplayScene::EVENT_LOADED);
  for (const auto& line : log.lines()) EXPECT_EQ(line.find("WARNING"), std::string::npos) << line;
  std::shared_ptr<game::Propeller> propeller;
  std::shared_ptr<game::MovingPlatform> platform;
  std::shared_ptr<game::Hazard> barrel;
  for (const auto& o : s->objects) {
    if (auto p = std::dynamic_pointer_cast<game::Propeller>(o)) propeller = p;
    if (auto p = std::dynamic_pointer_cast<game::MovingPlatform>(o)) platform = p;
    if (auto h = std::dynamic_pointer_cast<game::Hazard>(o)) barrel = h;
  }
  ASSERT_TRUE(propeller && platform && barrel);
  EXPECT_EQ(propeller->speed(), 90.0);
  EXPECT_NEAR(propeller->angularVelocity(), 90, 1e-3);
  EXPECT_DOUBLE_EQ(platform->distance(), 50);
  EXPECT_DOUBLE_EQ(platform->vector().y, 40);
  EXPECT_FALSE(barrel->physics->body->isAwake());
  std::shared_ptr<game::GameplayCannon> moving;
  for (const auto& c : s->cannons)
    if (c->asCannon()->id == 2) moving = std::dynamic_pointer_cast<game::GameplayCannon>(c);
  ASSERT_TRUE(moving);
  EXPECT_EQ(moving->getRemaining(), 2);
  ASSERT_TRUE(moving->carrier);
  const double x0 = moving->place().x;
  frames(60);
  EXPECT_NEAR(moving->place().x - x0, 30, 2);
  const double y0 = platform->location().y;
  frames(30);
  EXPECT_GT(platform->location().y, y0);
  nav->clearStack();
}

}  // namespace
