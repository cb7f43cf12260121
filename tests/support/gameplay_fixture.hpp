#pragma once
// A gameplay scene on the menus' test bench: the game's constants and sprite indices, the level
// rigs that have landed (stand-ins for the rest), a fixture level loaded with a real cannon of one
// shot in place of the map's stand-in, made current and restarted, ready for its preview.
#include <gtest/gtest.h>

#include "code/content/content_factories.hpp"
#include "code/kinds/camera_fitter.hpp"
#include "rigs/gameplay/gameplay_camera.hpp"
#include "rigs/gameplay/gameplay_cannon.hpp"
#include "scenes/gameplay/play_machine.hpp"
#include "scenes/gameplay/scene_gameplay.hpp"
#include "shell/constants/game_constants_lua.hpp"
#include "shell/start/dev_switches.hpp"
#include "support/gameplay_stand_ins.hpp"
#include "support/menu_fixture.hpp"

namespace testsupport {

// A real cannon of one shot at x = 160 in place of the map's stand-in cannons, current, framed by
// the camera; the level restarts with it.
inline std::shared_ptr<game::GameplayCannon> installOneShotCannon(game::GameplayScene& s) {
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
  cannon->initialUses = 1;
  s.cannons = {cannon};
  s.currentCannon = cannon;
  s.singleCannon = true;
  s.playCamera->setCurCannon(cannon);
  s.totalShots = 1;
  return cannon;
}

struct GameplayFixture : menutest::MenuFixture {
  using Play = game::PlayMachine::Play;
  std::shared_ptr<game::GameplayScene> s;
  std::shared_ptr<game::GameplayCannon> cannon;

  GameplayFixture() {
    registerGameplayStandIns();
    shell.config = std::make_shared<game::DevSwitches>();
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
