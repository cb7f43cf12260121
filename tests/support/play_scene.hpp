#pragma once
// The gameplay scene of a fixture level as a test fixture (play_level.hpp), with a real cannon of
// one shot in place of the map's cannons: the play machine, the wolf and the HUD rigs run as in
// the game, driven by touches queued on the sensor.
#include <gtest/gtest.h>

#include "engine/log.hpp"
#include "support/play_level.hpp"

namespace testsupport {

struct PlayScene : ::testing::Test, PlayLevel {
  using Play = PlayLevel::Play;

  explicit PlayScene(const char* level = "tests/fixtures/levels/small-level.lua") { load(level); }

  using PlayLevel::until;
  bool until(Play p, int maxFrames = 1200) { return PlayLevel::until(p, maxFrames); }
  // A drag on the plunger released at (dx, dy) from the barrel's pivot.
  void shoot(double dx, double dy) {
    waitForAim();
    const auto b = cannon->barrel->getWorldLoc();
    drag({b.x - 90, b.y}, {b.x + dx, b.y + dy});
  }
  bool sawLine(const eng::LogCapture& log, const std::string& start) { return log.contains(start); }
};

}  // namespace testsupport
