// The forest's tutorial level in the whole game, headless: its first map tutorial card over the
// level, tapped away, and the pause menu opened from the pause button over the HUD; each captured
// under out/.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "code/kinds/camera_fitter.hpp"
#include "engine/platform/fake/app_session.hpp"
#include "rigs/gameplay/gameplay_camera.hpp"
#include "rigs/gameplay/gameplay_pausemenu.hpp"
#include "rigs/gameplay/tutorial.hpp"
#include "rigs/physics/physics_pig.hpp"
#include "scenes/gameplay/play_machine.hpp"
#include "scenes/gameplay/scene_gameplay.hpp"
#include "shell/constants/game_constants.hpp"
#include "shell/game_state_store.hpp"
#include "support/analytics_rows.hpp"
#include "support/game_run.hpp"
#include "support/http_server.hpp"

namespace {

using Play = game::PlayMachine::Play;

struct LevelFrames : testsupport::GameRun {
  std::shared_ptr<game::GameplayScene> level() { return std::dynamic_pointer_cast<game::GameplayScene>(current()); }
};

TEST_F(LevelFrames, TheTutorialCardAndThePauseMenuOverTheForestTutorial) {
  playOnly("game-levels/new-forest-new-tutorial.lua");
  ASSERT_TRUE(start());
  bool sawCard = false, sawMenu = false, asideWhilePaused = false, backAfterResume = false;
  run([&]() -> eng::Task<> {
    auto inState = [this](Play p) {
      return [this, p] {
        auto s = level();
        return s && s->playMachine && s->playMachine->state() == p;
      };
    };
    if (!co_await until(inState(Play::Tutorial), 2400)) co_return;
    co_await frames(40);
    auto card = level()->tutorialCard;
    sawCard = card && card->loaded() == game::TUTORIAL_SHOOTING && card->color().a == 1;
    capture("level-tutorial-card");
    co_await frames(1);
    // The three map tutorials of cannon 1, one tap each once its card is up.
    auto cardUp = [this] {
      auto c = level()->tutorialCard;
      return c && c->color().a == 1 && level()->playMachine->state() == Play::Tutorial;
    };
    for (int i = 0; i < 3; ++i) {
      co_await until(cardUp, 240);
      co_await tap(0, 0);
      co_await until([this] { return !level()->tutorialCard->isVisible().value_or(false); }, 120);
    }
    co_await until(inState(Play::InCannon), 240);
    co_await until([this] { return level()->playCamera->fitter->getFitDistance() < 15; }, 600);
    co_await frames(5);
    co_await tap(428, 270);
    co_await frames(20);
    auto menu = level()->pauseMenu;
    sawMenu = menu && menu->isActive();
    // The coin balance stands where the pause and cheat buttons do: they step aside meanwhile.
    asideWhilePaused = !level()->pauseButton->drawn() && !level()->cheatButton->drawn();
    capture("level-pause-menu");
    co_await frames(1);
    co_await tap(0, 224);  // resume
    co_await frames(20);
    backAfterResume = level()->pauseButton->drawn() && level()->cheatButton->drawn();
  });
  EXPECT_TRUE(sawCard);
  EXPECT_TRUE(sawMenu);
  EXPECT_TRUE(asideWhilePaused);
  EXPECT_TRUE(backAfterResume);
}

// The level's own reports in the whole game on a phone host, its services at a loopback server:
// "levelBegin" and "begin <level>" when the level loads; three pigs dying from one shot set the
// state's flag and report their achievement to the cloud.
TEST_F(LevelFrames, TheGameReportsTheLevelsStartAndThreePigsFromOneShot) {
  testsupport::HttpTestServer server;
  server.route("/corvane/pelloquinachievements", testsupport::HttpReply::json("{}"));
  {
    std::ofstream settings(tmp.fsPath() / "settings.lua");
    for (const char* key : {"cloud_base_url", "ticker_base_url", "tapjoy_base_url"})
      settings << key << " = \"" << server.url("") << "\"\n";
    settings << "analytics_base_url = \"" << server.url("/api/v1/") << "\"\n"
             << "analytics_api_key = \"abcd\"\nanalytics_api_secret = \"00000000\"\n";
  }
  // A mansion: many pigs, whatever its houses become.
  const std::string name = "forest-mansion-straw", path = "game-levels/" + name + ".lua";
  playOnly(path);
  ASSERT_TRUE(start("android"));
  dynamic_cast<eng::FakeAppSession&>(*game->platform().session).startSession(false);  // analytics on
  bool threePigs = false;
  int pigs = 0;
  run([&]() -> eng::Task<> {
    auto inCannon = [this] {
      auto s = level();
      return s && s->playMachine && s->playMachine->state() == Play::InCannon;
    };
    if (!co_await until(inCannon, 2400)) co_return;
    auto& state = *game->store().gamestate;
    state.currentPlayerUniqueID = "p7";  // a player the cloud knows gets the achievement sent
    int killed = 0;
    for (const auto& e : level()->enemies) pigs += std::dynamic_pointer_cast<game::Pig>(e) != nullptr;
    for (const auto& e : level()->enemies)
      if (auto pig = std::dynamic_pointer_cast<game::Pig>(e); pig && killed < 3) {
        pig->death();
        ++killed;
      }
    co_await frames(10);
    threePigs = state.threePigs;
    co_await until([&] { return !server.requests().empty(); }, 600);
  });
  ASSERT_GE(pigs, 3) << path << " holds " << pigs << " pigs, not three: pick a level that does";
  EXPECT_TRUE(threePigs);

  const auto rows = testsupport::analyticsRows(tmp.path());
  auto row = [&rows](const std::string& name) {
    for (const auto& r : rows)
      if (r.name == name) return r;
    return testsupport::AnalyticsRow{};
  };
  const auto begin = row("levelBegin");
  ASSERT_EQ(begin.name, "levelBegin");
  EXPECT_EQ(begin.data.value("whichLevel", ""), path);
  EXPECT_EQ(row("begin " + name).name, "begin " + name);

  bool reported = false;
  for (const auto& r : server.requests())
    reported = reported ||
               (r.path() == "/corvane/pelloquinachievements" && r.body.find("threePigsOneShot") != std::string::npos);
  EXPECT_TRUE(reported);
}

// START clears the screen with the level's sky: a small level's background colour node, a
// mansion's own colour from its definition (nothing else draws where no layer covers the screen).
struct SkyCase {
  const char* level;
  float r, g, b;
};
class LevelSky : public LevelFrames, public ::testing::WithParamInterface<SkyCase> {};

TEST_P(LevelSky, StartClearsWithTheLevelsSky) {
  const SkyCase k = GetParam();
  playOnly(std::string("game-levels/") + k.level + ".lua");
  ASSERT_TRUE(start());
  eng::Color seen{};
  run([&]() -> eng::Task<> {
    auto ready = [this] {
      auto s = level();
      return s && s->playMachine && s->playMachine->state() == Play::InCannon;
    };
    co_await until(ready, 2400);
    if (auto* r = game->context().renderer) seen = r->clearColor();
  });
  EXPECT_NEAR(seen.r, k.r, 1e-3);
  EXPECT_NEAR(seen.g, k.g, 1e-3);
  EXPECT_NEAR(seen.b, k.b, 1e-3);
  EXPECT_NEAR(seen.a, 1, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelSky,
                         ::testing::Values(SkyCase{"new-forest-2-easy", 78 / 255.f, 205 / 255.f, 252 / 255.f},
                                           SkyCase{"new-city-2-easy", 11 / 255.f, 20 / 255.f, 82 / 255.f},
                                           SkyCase{"forest-mansion-straw", 88 / 255.f, 119 / 255.f, 111 / 255.f}));

}  // namespace
