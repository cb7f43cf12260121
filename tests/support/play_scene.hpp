#pragma once
// The gameplay scene of a fixture level on a hand-stepped engine, with a real cannon in place of
// the map's stand-in, current in the navigator and restarted: the play machine, the wolf and the
// HUD rigs run as in the game, driven by touches queued on the sensor.
#include <gtest/gtest.h>

#include "code/content/content_factories.hpp"
#include "code/context.hpp"
#include "code/elements/navigator.hpp"
#include "code/kinds/camera_fitter.hpp"
#include "code/res/resource_registry.hpp"
#include "code/res/sprite_decks.hpp"
#include "engine/anim/action_manager.hpp"
#include "engine/engine.hpp"
#include "engine/input/touch_sensor.hpp"
#include "engine/log.hpp"
#include "lua/runtime.hpp"
#include "rigs/gameplay/gameplay_camera.hpp"
#include "rigs/gameplay/gameplay_cannon.hpp"
#include "rigs/gameplay/gameplay_hud_queue.hpp"
#include "scenes/gameplay/play_machine.hpp"
#include "scenes/gameplay/scene_gameplay.hpp"
#include "shell/constants/game_constants_lua.hpp"
#include "shell/shell_context.hpp"
#include "shell/start/dev_switches.hpp"
#include "support/gameplay_fixture.hpp"
#include "support/gameplay_stand_ins.hpp"

namespace testsupport {

struct PlayScene : ::testing::Test {
  using Play = game::PlayMachine::Play;

  eng::Engine engine;
  eng::ActionManager actions{engine};
  eng::TouchSensor touch{engine};
  lua::Runtime lua;
  game::GameContext ctx;
  game::ShellContext shell;
  std::shared_ptr<game::Navigator> nav = std::make_shared<game::Navigator>();
  std::shared_ptr<game::GameplayScene> s;
  std::shared_ptr<game::GameplayCannon> cannon;

  explicit PlayScene(const char* level = "tests/fixtures/levels/small-level.lua") {
    testsupport::registerGameplayStandIns();
    eng::Engine::setInstance(&engine);
    engine.clock().setMode(eng::StepMode::Fixed60);
    ctx.engine = &engine;
    ctx.actions = &actions;
    ctx.touch = &touch;
    ctx.lua = &lua;
    ctx.nav = nav;
    ctx.screen.logical.unitsY = 640;
    ctx.screen.logical.uiScaleX = ctx.screen.logical.uiScaleY = 1;
    game::GameContext::setCurrent(&ctx);
    shell.config = std::make_shared<game::DevSwitches>();
    shell.config->TEST_GAMEPLAY = true;
    game::ShellContext::setCurrent(&shell);
    game::installGameConstants(lua);
    game::installContentGlobals(lua);
    game::registerFontsAndSpriteDecks();
    game::installSpriteIndices(lua);
    s = std::static_pointer_cast<game::GameplayScene>(
        nav->loadScene("scene-gameplay", {lua::Value(level)}));
    // The fixture's cannon tiles build stand-ins; the shot needs a real cannon, at the same place.
    cannon = installOneShotCannon(*s);
    nav->gotoScene(s);  // the scene acts on touches only while it is current
    s->restartLevel();
  }
  ~PlayScene() override {
    nav->clearStack();
    if (s) s->cleanUp();
    game::res().runGarbageCollector();
    game::ShellContext::setCurrent(nullptr);
    game::GameContext::setCurrent(nullptr);
    eng::Engine::setInstance(nullptr);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.step();
  }
  // Steps until the machine is in the state (or 20 s pass); false if it never gets there.
  bool until(Play p, int maxFrames = 1200) {
    for (int i = 0; i < maxFrames; ++i) {
      if (s->playMachine->state() == p) return true;
      engine.step();
    }
    return s->playMachine->state() == p;
  }
  // The last n states entered.
  std::vector<std::string> last(std::size_t n) const {
    const auto& t = s->playMachine->trace;
    return {t.end() - static_cast<std::ptrdiff_t>(std::min(n, t.size())), t.end()};
  }
  // A drag on the plunger released at (dx, dy) from the barrel's pivot (window = world here).
  void shoot(double dx, double dy) {
    // IN_CANNON takes touches once the view has come to the cannon and the queue's pulse is over.
    for (int i = 0; i < 900 && s->playCamera->fitter->getFitDistance() >= 15; ++i) frames(1);
    frames(2);
    for (int i = 0; i < 900 && s->queueRig && s->queueRig->isPulsing(); ++i) frames(1);
    const auto b = cannon->barrel->getWorldLoc();
    touch.queueTouch({eng::TouchEvent::Kind::Down, 1, b.x - 90, b.y, 1});
    frames(2);
    touch.queueTouch({eng::TouchEvent::Kind::Move, 1, b.x + dx, b.y + dy, 1});
    frames(2);
    touch.queueTouch({eng::TouchEvent::Kind::Up, 1, b.x + dx, b.y + dy, 1});
    frames(2);
  }
  bool sawLine(const eng::LogCapture& log, const std::string& start) { return log.contains(start); }
};

}  // namespace testsupport
