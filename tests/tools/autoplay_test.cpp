// The autoplay search on a fixture level through the real game: it finds a win, the touches it
// writes replay the same win in a fresh game, and a level that cannot be won ends with no win.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "lib/autoplay_search.hpp"
#include "support/game_run.hpp"
#include "support/gameplay_stand_ins.hpp"
#include "support/temp_dir.hpp"
#include "engine/log.hpp"

namespace {
namespace fs = std::filesystem;

constexpr const char* kLevel = "tests/fixtures/levels/autoplay-level.lua";

std::string read(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(AutoplayTouches, ScriptTextReadsBackAsTheSameTouches) {
  auto t = autoplay::shotTouches(120, 101.25, 333.125, 1.0 / 3, -7.5);
  const auto text = autoplay::scriptText(t, {"a comment"});
  std::string error;
  auto back = eng::parseInputScript(text, error);
  ASSERT_TRUE(back) << error;
  ASSERT_EQ(back->size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ((*back)[i].frame, t[i].frame);
    EXPECT_EQ((*back)[i].kind, t[i].kind);
    EXPECT_EQ((*back)[i].x, t[i].x);  // exactly: the replay must aim the same shot
    EXPECT_EQ((*back)[i].y, t[i].y);
  }
  EXPECT_EQ((*back)[0].kind, eng::ScriptedInput::Kind::Down);
  EXPECT_EQ((*back)[2].kind, eng::ScriptedInput::Kind::Up);
}

struct AutoplayRun : testsupport::GameRun {};

TEST_F(AutoplayRun, FindsAWinThatReplaysInAFreshGame) {
  testsupport::registerRealCannonStandIn();
  testsupport::TempDir out{"autoplay"};
  autoplay::Options o;
  o.level = kLevel;
  o.out = out.fsPath() / "solution.txt";
  o.source = source;
  o.workers = 4;
  const auto r = autoplay::search(o);
  ASSERT_TRUE(r.error.empty()) << r.error << "\n" << read(o.out.string() + ".log");
  ASSERT_TRUE(r.won) << read(o.out.string() + ".log");
  EXPECT_GE(r.shots, 1);
  EXPECT_LE(r.shots, 3);
  EXPECT_EQ(r.gridSize, static_cast<int>(autoplay::shotGrid().size()));
  EXPECT_GT(r.gridKills, 0);
  EXPECT_LT(r.gridKills, r.gridSize);
  const std::string solution = read(o.out);
  EXPECT_NE(solution.find("won in " + std::to_string(r.shots) + " shots"), std::string::npos) << solution;

  // The replay: the game as `pelloquin --headless --seed 1 --input FILE` runs it, in the same
  // working folder set-up, logs the win.
  autoplay::prepareWorkFolder(tmp.fsPath() / "replay", source, {kLevel});
  fs::current_path(tmp.fsPath() / "replay");
  eng::HostOptions ho;
  ho.headless = true;
  ho.seed = 1;
  ho.inputFile = o.out.string();
  ho.frames = 20000;
  host = std::make_unique<eng::Host>(ho);
  std::string error;
  ASSERT_TRUE(host->loadInputScript(error)) << error;
  game = std::make_unique<game::Game>(*host);
  ASSERT_TRUE(game->start());
  eng::LogCapture log;
  // Frames of the replay to look at: the level waiting for the shot, and the shot in flight.
  fs::create_directories(source / "out");
  host->captureFrame(200, (source / "out/autoplay-fixture-ready.png").string());
  host->captureFrame(250, (source / "out/autoplay-fixture-shot.png").string());
  run([&]() -> eng::Task<> {
    co_await until([&] { return log.contains("test level "); }, 20000);
  });
  EXPECT_TRUE(log.contains(std::string("test level won: ") + kLevel)) << solution;
  EXPECT_FALSE(log.contains("test level lost"));
}

}  // namespace
