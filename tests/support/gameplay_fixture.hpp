#pragma once
// A gameplay scene on the menus' test bench: the game's constants and sprite indices, a fixture
// level loaded with a real cannon of one shot in place of the map's cannons, made current and
// restarted, ready for its preview.
#include <gtest/gtest.h>

#include "code/content/content_factories.hpp"
#include "code/kinds/camera_fitter.hpp"
#include "rigs/level/gameplay_camera.hpp"
#include "rigs/level/gameplay_cannon.hpp"
#include "scenes/gameplay/play_machine.hpp"
#include "scenes/gameplay/scene_gameplay.hpp"
#include "shell/constants/game_constants_lua.hpp"
#include "shell/start/dev_switches.hpp"
#include "support/menu_fixture.hpp"
#include "support/play_level.hpp"

namespace testsupport {

struct GameplayFixture : menutest::MenuFixture {
  using Play = game::PlayMachine::Play;
  std::shared_ptr<game::GameplayScene> s;
  std::shared_ptr<game::GameplayCannon> cannon;

  GameplayFixture() {
    ctx.config = std::make_shared<game::DevSwitches>();
    game::installGameConstants(lua);
    game::installContentGlobals(lua);
    game::installSpriteIndices(lua);
  }
  ~GameplayFixture() override {
    if (s) s->cleanUp();
  }

  void load(const char* level = "tests/fixtures/levels/small-level.lua", const char* difficulty = "easy",
            const char* name = "Node Two") {
    s = std::static_pointer_cast<game::GameplayScene>(
        nav->loadScene("scene-gameplay", {lua::Value(level), lua::Value(difficulty), lua::Value(name)}));
    cannon = installOneShotCannon(*s);
    nav->gotoScene(s);
    s->restartLevel();
  }
  bool until(Play p, int limit = 1500) {
    return stepUntil([&] { return s->playMachine->state() == p; }, limit);
  }
};

}  // namespace testsupport
