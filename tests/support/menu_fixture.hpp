#pragma once
// The menus' test bench: an engine stepping at 1/60 s with actions, touches and HTTP, a 960 by 640
// screen (UI scale 1), the game's fonts and sprite decks, a navigator, a game state and the online
// services, installed as the running game's context. Touches are given in window pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "code/context.hpp"
#include "code/elements/navigator.hpp"
#include "code/elements/scene.hpp"
#include "code/res/resource_registry.hpp"
#include "code/res/sprite_decks.hpp"
#include "engine/anim/action_manager.hpp"
#include "engine/engine.hpp"
#include "engine/gfx/prop.hpp"
#include "engine/gfx/viewport.hpp"
#include "engine/input/touch_sensor.hpp"
#include "engine/net/http_client.hpp"
#include "engine/rect.hpp"
#include "lua/runtime.hpp"
#include "scenes/menu/scene_menu_main.hpp"
#include "shell/game_state_store.hpp"
#include "shell/shell_context.hpp"
#include "shell/start/online.hpp"
#include "support/fixed_step_context.hpp"

namespace menutest {

struct MenuFixture : ::testing::Test {
  eng::Engine engine;
  eng::ActionManager actions{engine};
  eng::TouchSensor touch{engine};
  eng::HttpClient http{engine};
  lua::Runtime lua;
  game::ShellContext ctx;
  game::GameStateStore store;
  game::OnlineServices online;
  std::shared_ptr<game::Navigator> nav = std::make_shared<game::Navigator>();
  std::uint64_t frame = 0;

  MenuFixture() {
    ctx.screen.width = 960;
    ctx.screen.height = 640;
    ctx.screen.logical.unitsX = 960;
    ctx.screen.logical.unitsY = 640;
    ctx.screen.logical.uiScaleX = 1;
    ctx.screen.logical.uiScaleY = 1;
    ctx.viewport = std::make_shared<eng::Viewport>();
    ctx.viewport->setSize(960, 640);
    ctx.viewport->setScale(960, 640);
    testsupport::installFixedStepContext(ctx, engine, {&actions, &touch, &lua, nav});
    ctx.state = &store;
    ctx.online = &online;
    game::registerFontsAndSpriteDecks();
    store.gamestate.emplace();
    store.services.saveFolder = [] { return std::optional<std::string>(); };
  }
  ~MenuFixture() override {
    nav->clearStack();
    game::res().runGarbageCollector();
    game::GameContext::setCurrent(nullptr);
    eng::Engine::setInstance(nullptr);
  }

  void step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      engine.step();
      ++frame;
    }
  }
  // Steps until the predicate holds, at most `limit` frames; false when it never did.
  bool stepUntil(const std::function<bool()>& pred, int limit = 3000) {
    for (int i = 0; i < limit; ++i) {
      if (pred()) return true;
      step();
    }
    return pred();
  }
  // Lets the loopback server answer every request in flight without moving the game clock: pumps
  // the client until nothing is pending, so a reply lands on the frame after its request however
  // loaded the machine is. Bounded by wall time: false when a reply never came.
  bool awaitReplies(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (http.pendingCount() > 0) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      http.pump();
      if (http.pendingCount() > 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }
  // One frame, then the replies to what it sent.
  bool stepAndAwaitReplies() {
    step();
    return awaitReplies();
  }
  // Window pixels of a point in design units (origin at the centre, y up).
  static double wx(double x) { return 480 + x; }
  static double wy(double y) { return 320 - y; }
  void down(double x, double y) { touch.queueTouch({eng::TouchEvent::Kind::Down, 1, wx(x), wy(y)}); }
  void moveTo(double x, double y) { touch.queueTouch({eng::TouchEvent::Kind::Move, 1, wx(x), wy(y)}); }
  void up(double x, double y) { touch.queueTouch({eng::TouchEvent::Kind::Up, 1, wx(x), wy(y)}); }
  // A press and a release two frames later, at a point in design units.
  void tap(double x, double y) {
    down(x, y);
    step(2);
    up(x, y);
    step(2);
  }
};

// The title when it is the current screen and takes taps (its intro is over); null otherwise.
inline std::shared_ptr<game::MenuMainScene> readyTitle(const std::shared_ptr<game::Scene>& current) {
  auto t = std::dynamic_pointer_cast<game::MenuMainScene>(current);
  return t && !t->locked ? t : nullptr;
}

// The world-point bounds of a picture (its touch field: a tap counts inside them).
inline eng::Rect worldBounds(const eng::Prop& p) {
  const auto b = *p.getBounds();
  const auto m = p.worldMatrix();
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  for (auto [x, y] :
       {std::pair{b.xMin(), b.yMin()}, {b.xMax(), b.yMin()}, {b.xMin(), b.yMax()}, {b.xMax(), b.yMax()}}) {
    const double wx = m.a * x + m.c * y + m.tx, wy = m.b * x + m.d * y + m.ty;
    x0 = std::min(x0, wx), y0 = std::min(y0, wy), x1 = std::max(x1, wx), y1 = std::max(y1, wy);
  }
  return eng::Rect::spanning(x0, y0, x1, y1);
}

}  // namespace menutest
