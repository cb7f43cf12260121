#pragma once
// The gameplay scene of a level on a hand-stepped engine at 1/60 s, without a window: the engine
// pieces a level needs, the game's constants and sprite indices, the scene loaded, current in the
// navigator and restarted, driven by touches queued on the sensor (window = world here). Shared
// by the play-scene tests and the level benchmark, so it uses no test framework.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "code/content/content_factories.hpp"
#include "code/context.hpp"
#include "code/elements/navigator.hpp"
#include "code/kinds/camera_fitter.hpp"
#include "code/res/resource_registry.hpp"
#include "code/res/sprite_decks.hpp"
#include "engine/anim/action_manager.hpp"
#include "engine/engine.hpp"
#include "engine/input/touch_sensor.hpp"
#include "lua/runtime.hpp"
#include "rigs/gameplay/gameplay_hud_queue.hpp"
#include "rigs/level/cannon_aim.hpp"
#include "rigs/level/gameplay_camera.hpp"
#include "rigs/level/gameplay_cannon.hpp"
#include "scenes/gameplay/play_machine.hpp"
#include "scenes/gameplay/scene_gameplay.hpp"
#include "shell/constants/game_constants_lua.hpp"
#include "shell/shell_context.hpp"
#include "shell/start/dev_switches.hpp"
#include "support/fixed_step_context.hpp"

namespace testsupport {

// A real cannon at x = 160 in place of the map's cannons, current, framed by the camera,
// with `uses` shots (the level's shot count); the level restarts with it.
inline std::shared_ptr<game::GameplayCannon> installOneShotCannon(game::GameplayScene& s, int uses = 1) {
  game::CannonDef d;
  d.layer = s.worldLayer;
  d.x = 160;
  d.y = 0;
  d.fitter = s.playCamera->fitter;
  d.barrel = {"gameplay", 1};
  d.plunger = {"gameplay", 2};
  d.spring = {"gameplay", 3};
  auto cannon = game::loadGameplayCannon(s.env(), d);
  cannon->id = 1;
  cannon->initialUses = uses;
  s.cannons = {cannon};
  s.currentCannon = cannon;
  s.singleCannon = true;
  s.playCamera->setCurCannon(cannon);
  s.totalShots = uses;
  return cannon;
}

struct PlayLevel {
  using Play = game::PlayMachine::Play;
  // Which cannon the level plays with: a real one of `uses` shots put in place of the map's
  // cannons, or the map's own (the autoplay fixtures' forest stand, built as a real cannon).
  enum class Cannon { Installed, FromMap };

  eng::Engine engine;
  eng::ActionManager actions{engine};
  eng::TouchSensor touch{engine};
  lua::Runtime lua;
  game::ShellContext ctx;
  std::shared_ptr<game::Navigator> nav = std::make_shared<game::Navigator>();
  std::shared_ptr<game::GameplayScene> s;
  std::shared_ptr<game::GameplayCannon> cannon;

  // The engine, a 960 by 640 screen (UI scale 1) and the game's content globals, installed as the
  // running game's; TEST_GAMEPLAY on. Nothing is loaded yet.
  PlayLevel() {
    ctx.screen.logical = {960, 640, 1, 1};
    installFixedStepContext(ctx, engine, {&actions, &touch, &lua, nav});
    ctx.config = std::make_shared<game::DevSwitches>();
    ctx.config->TEST_GAMEPLAY = true;
    game::installGameConstants(lua);
    game::installContentGlobals(lua);
    game::registerFontsAndSpriteDecks();
    game::installSpriteIndices(lua);
  }
  ~PlayLevel() {
    nav->clearStack();
    if (s) s->cleanUp();
    game::res().runGarbageCollector();
    game::GameContext::setCurrent(nullptr);
    eng::Engine::setInstance(nullptr);
  }
  PlayLevel(const PlayLevel&) = delete;
  PlayLevel& operator=(const PlayLevel&) = delete;

  // Loads the level, makes it current (the scene acts on touches only then) and restarts it.
  void load(const std::string& level, Cannon which = Cannon::Installed, int uses = 1) {
    s = std::static_pointer_cast<game::GameplayScene>(nav->loadScene("scene-gameplay", {lua::Value(level)}));
    if (which == Cannon::Installed)
      cannon = installOneShotCannon(*s, uses);
    else
      cannon = std::dynamic_pointer_cast<game::GameplayCannon>(s->currentCannon);
    nav->gotoScene(s);
    s->restartLevel();
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.step();
  }
  // Steps until the predicate holds, at most maxFrames frames; false if it never did.
  bool until(const std::function<bool()>& pred, int maxFrames = 1800) {
    for (int i = 0; i < maxFrames; ++i) {
      if (pred()) return true;
      engine.step();
    }
    return pred();
  }
  bool until(Play p, int maxFrames = 1800) {
    return until([this, p] { return s->playMachine->state() == p; }, maxFrames);
  }
  // Steps until the view has come to the cannon and the queue's pulse is over: IN_CANNON takes
  // no touch before.
  void waitForAim() {
    for (int i = 0; i < 900 && s->playCamera->fitter->getFitDistance() >= 15; ++i) frames(1);
    frames(2);
    for (int i = 0; i < 900 && s->queue && s->queue->isPulsing(); ++i) frames(1);
  }
  // A press at `from`, a move to `to` and a release there, two frames apart.
  void drag(eng::Vec2 from, eng::Vec2 to) {
    touch.queueTouch({eng::TouchEvent::Kind::Down, 1, from.x, from.y, 1});
    frames(2);
    touch.queueTouch({eng::TouchEvent::Kind::Move, 1, to.x, to.y, 1});
    frames(2);
    touch.queueTouch({eng::TouchEvent::Kind::Up, 1, to.x, to.y, 1});
    frames(2);
  }
  // A shot launched at `degrees` (counter-clockwise from the right) with power 0 to 1: the
  // plunger dragged and released opposite to the launch.
  void shootAt(double degrees, double power) {
    waitForAim();
    const auto b = cannon->barrel->getWorldLoc();
    const auto p = cannon->plunger->getWorldLoc();
    const double a = degrees * std::numbers::pi / 180;
    const double d = game::cannon::kRestDistance + power * game::cannon::kMaxPull;
    drag(p, {b.x - d * std::cos(a), b.y - d * std::sin(a)});
  }
  // The last n states entered.
  std::vector<std::string> last(std::size_t n) const {
    const auto& t = s->playMachine->trace;
    return {t.end() - static_cast<std::ptrdiff_t>(std::min(n, t.size())), t.end()};
  }
};

}  // namespace testsupport
