// Achievements: the progress of every id worked out from a real game state, the analytics
// milestones, what a report sends to Game Center and the cloud, the cloud's reply, and the banner
// thread sliding banners over the frame layer.
#include "shell/achievements/achievements.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/action_manager.hpp"
#include "engine/engine.hpp"
#include "engine/gfx/bitmap_font.hpp"
#include "engine/gfx/layer.hpp"
#include "engine/gfx/text_box.hpp"
#include "engine/platform/fake/game_center.hpp"
#include "shell/achievements/achievement_banner.hpp"
#include "shell/game_state_store.hpp"
#include "support/installed_engine.hpp"

namespace {

using namespace game;

constexpr int LOCKED = LEVEL_STATE_LOCKED, UNLOCKED = LEVEL_STATE_UNLOCKED, EASY = LEVEL_STATE_COMPLETED_EASY,
              MEDIUM = LEVEL_STATE_COMPLETED_MEDIUM, HARD = LEVEL_STATE_COMPLETED_HARD;

// The order matters: the full report is compared with this list index by index, and level2 and
// level4 are looked up there at positions 13 and 14.
const std::vector<std::string> kAllIds = {"tutorialComplete",
                                          "mansionComplete",
                                          "forestComplete",
                                          "caveComplete",
                                          "cityComplete",
                                          "threePigsOneShot",
                                          "mediumCompleted",
                                          "hardCompleted",
                                          "allPackOneEasyComplete",
                                          "allPackOneMedComplete",
                                          "allPackOneHardComplete",
                                          "usedAllPowerups",
                                          "usedAllCheats",
                                          "level2",
                                          "level4",
                                          "level6",
                                          "level8",
                                          "level10",
                                          "level12",
                                          "level14"};

// A node has the three difficulties when its level holds a LevelPaths. The pointer is tested first
// because a node may have no level.
bool threeLevels(const NodeProgress& n) { return n.level && std::holds_alternative<LevelPaths>(*n.level); }

// One recorded cloud report. The reply handler is kept uncalled, so a test decides when the cloud
// answers and with what text.
struct CloudCall {
  std::string id;
  double percent;
  AchievementServices::ReplyHandler reply;
};

// The achievements object is declared last and is therefore destroyed first, before the store, the
// fake and the vectors that its service callbacks point into.
struct AchievementsTest : ::testing::Test {
  GameStateStore store;
  eng::FakeGameCenter gameCenter;
  std::vector<std::string> events;
  std::vector<CloudCall> cloud;
  std::unique_ptr<Achievements> achievements;

  AchievementsTest() {
    InitGamestate(store, false);
    achievements = std::make_unique<Achievements>(services());
  }
  AchievementServices services() {
    AchievementServices s;
    // The state is looked up on each call, so the same Achievements object sees a state replaced
    // by InitGamestate, and gets null once a test resets it.
    s.state = [this] { return store.gamestate ? &*store.gamestate : nullptr; };
    s.useGameCenter = true;
    s.gameCenter = &gameCenter;
    s.reportToCloud = [this](const std::string& id, double p, AchievementServices::ReplyHandler h) {
      cloud.push_back({id, p, std::move(h)});
    };
    s.logEvent = [this](const std::string& name) { events.push_back(name); };
    return s;
  }
  GameState& state() { return *store.gamestate; }
  void setWorld(const std::string& world, int state3, int state1) {
    // Three-level nodes take state3 and the others state1, because a medium or hard state only
    // makes sense where there are difficulties. The world must exist, as the pointer is not
    // checked.
    for (auto& n : state().world(world)->nodes) n.state = threeLevels(n) ? state3 : state1;
  }
  double progress(const std::string& id) { return achievements->GetAchievementProgress(id); }
};

TEST_F(AchievementsTest, NewStateHasNoProgressAnywhere) {
  for (const auto& id : kAllIds) EXPECT_EQ(progress(id), 0) << id;
  EXPECT_EQ(achievements->worldCompletion("forest"), 0);
  EXPECT_TRUE(events.empty());
}

TEST_F(AchievementsTest, ProgressOfEachRule) {
  struct Case {
    const char* what;
    std::function<void(GameState&)> setup;
    std::string id;
    double expected;
  };
  // Returns a reference into the state so that a setup can assign through it. Both lookups are
  // dereferenced unchecked, so a case must name an existing world and node.
  auto node = [](GameState& s, const char* w, int id) -> NodeProgress& { return *s.world(w)->node(id); };
  const std::vector<Case> cases = {
      {"tutorial open only", [](GameState&) {}, "tutorialComplete", 0},
      {"tutorial won", [&](GameState& s) { node(s, "forest", 1).state = EASY; }, "tutorialComplete", 100},
      {"forest 5 won opens its mansion", [&](GameState& s) { setAnyNodeGameState(s, "forest", 6, UNLOCKED, false); },
       "mansionComplete", 100},
      {"city brick mansion open", [&](GameState& s) { node(s, "city", 18).state = UNLOCKED; }, "mansionComplete", 100},
      {"a plain node open is no mansion", [&](GameState& s) { node(s, "cave", 5).state = UNLOCKED; }, "mansionComplete",
       0},
      {"three pigs", [](GameState& s) { s.threePigs = true; }, "threePigsOneShot", 100},
      {"medium somewhere", [&](GameState& s) { node(s, "city", 9).state = MEDIUM; }, "mediumCompleted", 100},
      {"hard counts as medium", [&](GameState& s) { node(s, "cave", 2).state = HARD; }, "mediumCompleted", 100},
      {"easy is not medium", [&](GameState& s) { node(s, "cave", 2).state = EASY; }, "mediumCompleted", 0},
      {"hard somewhere", [&](GameState& s) { node(s, "forest", 3).state = HARD; }, "hardCompleted", 100},
      {"medium is not hard", [&](GameState& s) { node(s, "forest", 3).state = MEDIUM; }, "hardCompleted", 0},
      {"ten of 54 nodes done",
       [&](GameState& s) {
         // Five easy and five hard nodes make ten, since any completed state counts as done for
         // the easy goal.
         for (int i = 1; i <= 5; ++i) node(s, "forest", i).state = EASY;
         for (int i = 1; i <= 5; ++i) node(s, "city", i).state = HARD;
       },
       "allPackOneEasyComplete", 10 * 100.0 / 54},
      {"medium share over the 44 three-level nodes",
       [&](GameState& s) {
         node(s, "forest", 1).state = MEDIUM;  // the tutorial has no difficulties: not counted
         // This node and the hard cave node are the two that count towards medium. The easy city
         // node falls short of it, which leaves 2 of 44.
         node(s, "forest", 2).state = MEDIUM;
         node(s, "cave", 2).state = HARD;
         node(s, "city", 2).state = EASY;
       },
       "allPackOneMedComplete", 2 * 100.0 / 44},
      {"hard share", [&](GameState& s) { node(s, "cave", 2).state = HARD; }, "allPackOneHardComplete", 100.0 / 44},
      {"level4 at 1", [](GameState& s) { s.wolfLevel = 1; }, "level4", 0},
      {"level4 at 2", [](GameState& s) { s.wolfLevel = 2; }, "level4", 100.0 / 3},
      {"level4 at 3", [](GameState& s) { s.wolfLevel = 3; }, "level4", 200.0 / 3},
      {"level4 at 4", [](GameState& s) { s.wolfLevel = 4; }, "level4", 100},
      {"level4 at 9", [](GameState& s) { s.wolfLevel = 9; }, "level4", 100},
      {"level14 at 8", [](GameState& s) { s.wolfLevel = 8; }, "level14", 700.0 / 13},
      {"level2 at 2", [](GameState& s) { s.wolfLevel = 2; }, "level2", 100},
      {"seven powers and caffeine", [](GameState& s) { s.usedPowerups = {1, 2, 3, 5, 6, 9, 11, 7}; }, "usedAllPowerups",
       87.5},
      {"all eight and shock", [](GameState& s) { s.usedPowerups = {2, 3, 4, 5, 6, 7, 8, 9, 11}; }, "usedAllPowerups",
       100},
      {"wave does not count", [](GameState& s) { s.usedPowerups = {10}; }, "usedAllPowerups", 0},
      {"three cheats",
       [](GameState& s) {
         // Each of the six known cheats is worth a sixth. The unknown "other" adds nothing, so the
         // result is 50 and not 4 of 6.
         s.usedCheats = {"anvil", "death", "treasure", "other"};
       },
       "usedAllCheats", 50},
      {"unknown id", [](GameState& s) { s.threePigs = true; }, "noSuchAchievement", 0},
  };
  for (const auto& c : cases) {
    // Setups only change a few fields, so each case needs a fresh state or it would inherit the
    // nodes and levels of the one before.
    InitGamestate(store, false);
    c.setup(state());
    EXPECT_NEAR(progress(c.id), c.expected, 1e-9) << c.what;
  }
}

// Easy, medium and hard are worth 1, 2 and 3 steps on a three-level node, and a completed node
// without difficulties is worth 1. The forest has 14 three-level nodes and 4 others, so its full
// score is 14 * 3 + 4 = 46.
TEST_F(AchievementsTest, WorldRuleCountsDifficultySteps) {
  setWorld("forest", EASY, EASY);
  EXPECT_NEAR(progress("forestComplete"), 18 * 100.0 / 46, 1e-9);
  // 18 of 46 is about 39.1, so rounding to the nearest whole number would give 39 and fail here.
  EXPECT_EQ(achievements->worldCompletion("forest"), 40);  // rounded up
  setWorld("forest", MEDIUM, EASY);
  EXPECT_NEAR(progress("forestComplete"), (14 * 2 + 4) * 100.0 / 46, 1e-9);
  setWorld("forest", HARD, EASY);
  EXPECT_EQ(progress("forestComplete"), 100);
  // Rounding up must not push a finished world past 100, so 46 of 46 has to come out exactly.
  EXPECT_EQ(achievements->worldCompletion("forest"), 100);

  setWorld("cave", EASY, EASY);
  // The cave has 15 three-level nodes and 3 others, so its full score is 15 * 3 + 3 = 48.
  EXPECT_NEAR(progress("caveComplete"), 18 * 100.0 / 48, 1e-9);
  // A node without a state does not count; locked and open nodes count and contribute nothing.
  setWorld("city", UNLOCKED, LOCKED);
  // Clearing this three-level node takes its 3 steps out of the city's 48, leaving 45. The hard
  // node set next supplies the 3 steps on top of that fraction.
  state().world("city")->node(1)->state.reset();
  state().world("city")->node(2)->state = HARD;
  EXPECT_NEAR(progress("cityComplete"), 3 * 100.0 / 45, 1e-9);
  // Changing the cave and the city must leave the forest's own result alone.
  EXPECT_EQ(progress("forestComplete"), 100);

  // Six of six cheats is exactly 100.
  state().usedCheats = {"anvil", "bomb", "shot", "lightning", "death", "treasure"};
  EXPECT_EQ(progress("usedAllCheats"), 100);
}

TEST_F(AchievementsTest, WorldWithoutStatesIsZero) {
  // With no node counted, the full score is zero too, and the result must be 0 rather than the
  // outcome of a division by zero.
  for (auto& n : state().world("forest")->nodes) n.state.reset();
  EXPECT_EQ(progress("forestComplete"), 0);
  // From here on there is no state at all, so the fixture's state() must not be called, as it
  // dereferences the empty optional.
  store.gamestate.reset();
  EXPECT_EQ(progress("forestComplete"), 0);
  achievements->SendApsalarEvents("easy", 30);  // no state: nothing to mark, nothing sent
  EXPECT_TRUE(events.empty());
}

TEST_F(AchievementsTest, MilestonesAreSentOncePerThreshold) {
  for (int i = 1; i <= 10; ++i) state().world("cave")->node(i)->state = EASY;
  // With the flag for five already set, ten easy nodes cross only the threshold of ten as news.
  // The second query finds both flags set and sends nothing.
  state().apsalarFlags.insert("easy5");
  progress("allPackOneEasyComplete");
  progress("allPackOneEasyComplete");
  EXPECT_EQ(events, std::vector<std::string>{"10 easy levels done"});
  EXPECT_EQ(state().apsalarFlags, (std::set<std::string>{"easy5", "easy10"}));

  // Medium and hard count only the three-level nodes at that difficulty or above.
  events.clear();
  // A fresh state also drops the milestone flags, so the thresholds sent above cannot hide new
  // ones.
  InitGamestate(store, false);
  for (int i = 1; i <= 4; ++i) state().world("city")->node(i)->state = MEDIUM;
  // This hard node is the fifth at medium or above, which reaches the first medium milestone. It
  // is the only one counted as hard, so no hard milestone is sent.
  state().world("city")->node(5)->state = HARD;
  state().world("forest")->node(1)->state = HARD;  // the tutorial: no difficulties
  progress("allPackOneMedComplete");
  progress("allPackOneHardComplete");
  EXPECT_EQ(events, std::vector<std::string>{"5 medium levels done"});

  events.clear();
  // The count is passed in directly, without any nodes being set. A jump to 31 sends each multiple
  // of five up to 30 in rising order, not just the highest one.
  achievements->SendApsalarEvents("hard", 31);
  EXPECT_EQ(events, (std::vector<std::string>{"5 hard levels done", "10 hard levels done", "15 hard levels done",
                                              "20 hard levels done", "25 hard levels done", "30 hard levels done"}));
  EXPECT_TRUE(state().apsalarFlags.count("hard30"));
}

TEST_F(AchievementsTest, OneReportGoesToTheCloudOnlyWithAPlayerId) {
  struct Case {
    std::optional<std::string> playerId;
    bool toCloud;
  };
  // The text "CLOUD_UNAVAILABLE" stands in the id field but must be treated just like having no
  // id.
  for (const Case& c : {Case{std::nullopt, false}, Case{"CLOUD_UNAVAILABLE", false}, Case{"p-17", true}}) {
    cloud.clear();
    // The fake keeps its calls across the loop, so without clearing it the count of one below
    // would fail from the second case on.
    gameCenter.calls.clear();
    state().currentPlayerUniqueID = c.playerId;
    state().usedCheats = {"anvil", "bomb", "shot"};
    achievements->ReportAchievementStatus("usedAllCheats");
    ASSERT_EQ(gameCenter.calls.count("reportAchievementProgress"), 1u);
    // The fake records its arguments as text, so the three cheats out of six appear as "50".
    EXPECT_EQ(gameCenter.calls.last("reportAchievementProgress")->args,
              (std::vector<std::string>{"usedAllCheats", "50"}));
    ASSERT_EQ(cloud.size(), c.toCloud ? 1u : 0u) << c.playerId.value_or("none");
    if (c.toCloud) {
      EXPECT_EQ(cloud[0].id, "usedAllCheats");
      EXPECT_EQ(cloud[0].percent, 50);
    }
  }
}

// Each pass removes one condition: first the switch is off with a working Game Center, then the
// switch is on with one built as unsupported.
TEST_F(AchievementsTest, GameCenterOnlyWhenSwitchedOnAndSupported) {
  for (bool useIt : {false, true}) {
    eng::FakeGameCenter missing(false);
    AchievementServices s = services();
    s.useGameCenter = useIt;
    s.gameCenter = useIt ? &missing : &gameCenter;
    Achievements a(s);
    a.ReportAchievementStatus("level2");
    // The single and the full report are both tried, since either could reach Game Center.
    a.ReportAchievementStatus();
    // Adding the counts of both fakes means that a call to the wrong one fails the test as well.
    EXPECT_EQ(missing.calls.count("reportAchievementProgress") + gameCenter.calls.count("reportAchievementProgress"),
              0u);
  }
}

TEST_F(AchievementsTest, FullReportSendsAllTwentyInOrderWhateverThePlayerId) {
  // Level 3 gives level2 and level4 different non-zero results, so the checks at the end show that
  // each percentage travels with its own id. No player id is set here, yet the cloud still gets
  // the full report.
  state().wolfLevel = 3;
  achievements->ReportAchievementStatus();
  ASSERT_EQ(cloud.size(), 20u);
  ASSERT_EQ(gameCenter.calls.count("reportAchievementProgress"), 20u);
  for (std::size_t i = 0; i < kAllIds.size(); ++i) {
    EXPECT_EQ(cloud[i].id, kAllIds[i]);
    EXPECT_EQ(gameCenter.calls.all()[i].args[0], kAllIds[i]);
  }
  EXPECT_NEAR(cloud[14].percent, 200.0 / 3, 1e-9);  // level4
  EXPECT_EQ(cloud[13].percent, 100);                // level2
}

TEST_F(AchievementsTest, CloudReplyQueuesABannerOnlyWhenItCongratulates) {
  // A single report reaches the cloud only with a player id, and without one there would be no
  // reply handler to test.
  state().currentPlayerUniqueID = "p-17";
  achievements->ReportAchievementStatus("hardCompleted");
  ASSERT_EQ(cloud.size(), 1u);
  // A copy of the handler is called repeatedly here, and once more after the achievements object
  // has been destroyed.
  const auto reply = cloud[0].reply;
  // Each text misses one requirement: valid JSON, an object at the top, a congrats that is true,
  // that is a boolean and not a string, that is present at all, and a title.
  for (const char* ignored : {"not json", "[true]", R"({"congrats": false, "title": "x"})",
                              R"({"congrats": "true", "title": "x"})", R"({"title": "x"})", R"({"congrats": true})"})
    reply(ignored);
  EXPECT_TRUE(achievements->achievedTable.empty());

  reply(R"({"congrats": true, "achievementid": "hardCompleted", "title": "Hard Nut"})");
  reply(R"({"congrats": true, "achievementid": "somethingNew", "title": "New"})");
  ASSERT_EQ(achievements->achievedTable.size(), 2u);
  // A known id is turned into its icon index. An unknown one is still queued under its title, but
  // with the index left empty.
  EXPECT_EQ(achievements->achievedTable[0].index, 18u);
  EXPECT_EQ(achievements->achievedTable[0].name, "Hard Nut");
  EXPECT_FALSE(achievements->achievedTable[1].index.has_value());

  // A reply arriving after the achievements are gone is dropped.
  achievements.reset();
  // No expectation follows, because there is no table left to inspect: the call must simply return
  // without touching the destroyed object.
  reply(R"({"congrats": true, "achievementid": "hardCompleted", "title": "Hard Nut"})");
}

// The banner thread on a real engine, action manager and layer.
struct BannerTest : ::testing::Test {
  // The engine comes first because the action manager and the installer below are built from it,
  // and they must be destroyed before it.
  eng::Engine engine;
  eng::ActionManager actions{engine};
  std::shared_ptr<eng::Layer> frameLayer = std::make_shared<eng::Layer>();
  std::shared_ptr<eng::BitmapFont> font = std::make_shared<eng::BitmapFont>();
  std::shared_ptr<FrameLayerBanner> banner;

  testsupport::InstalledEngine installed{engine};
  BannerTest() {
    font->size = 27;
    AchievementBannerArt art;
    // The callback holds its own shared_ptr, so the font lives as long as the banner can ask for
    // it.
    art.font = [f = font] { return f; };
    banner = std::make_shared<FrameLayerBanner>(frameLayer, actions, art);
  }

  // Steps until t seconds; returns what the banner showed at each step (its text, "" for none,
  // and the board's height).
  struct Sample {
    double t;
    std::string text;
    double y;
  };
  // The argument is a reading of the engine's clock, not a duration, so a second call with the
  // same value would step nothing. The banner needs a font, because the text is read without a
  // null check.
  std::vector<Sample> run(double seconds) {
    std::vector<Sample> out;
    // The small margin stops rounding in the summed step times from causing one step too many.
    while (engine.clock().elapsed() < seconds - 1e-9) {
      engine.step();
      Sample s{engine.clock().elapsed(), "", 0};
      // The banner may keep its board after taking it off the layer, so having a board is not
      // enough to count as showing.
      if (banner->board() && frameLayer->contains(banner->board().get())) {
        s.text = banner->text()->text();
        s.y = banner->board()->getLoc().y;
      }
      out.push_back(s);
    }
    return out;
  }
  static std::vector<std::pair<std::string, double>> shows(const std::vector<Sample>& samples) {
    std::vector<std::pair<std::string, double>> r;  // each banner and when it appeared
    std::string last;
    for (const auto& s : samples) {
      // Only a change to a non-empty text starts an entry, which folds many samples into one.
      // Since last also follows the empty samples, the same text shown again after a gap is listed
      // again.
      if (s.text != last && !s.text.empty()) r.emplace_back(s.text, s.t);
      last = s.text;
    }
    return r;
  }
};

TEST_F(BannerTest, BannersShowNewestFirstForThreeSecondsEach) {
  // Empty services are enough here, as these tests only push entries directly and never send a
  // report.
  AchievementServices services;
  Achievements a(services);
  auto thread = a.startAchievementThread(banner);
  a.pushAchievement({16u, "Three Little Pigs"});
  // Both entries are queued before the engine steps, so the order in which they show depends on
  // the queue alone: the last one pushed comes out first.
  a.pushAchievement({18u, "Hard Nut"});
  // Two banners of three seconds need six, and the seventh shows that the layer is empty
  // afterwards.
  const auto samples = run(7);

  const auto seen = shows(samples);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].first, "Achievement Unlocked!\nHard Nut");
  EXPECT_EQ(seen[1].first, "Achievement Unlocked!\nThree Little Pigs");
  EXPECT_NEAR(seen[1].second - seen[0].second, 3.0, 0.1);
  EXPECT_TRUE(a.achievedTable.empty());

  // Finds the first sample at or after t, because steps rarely fall exactly on the requested time.
  // Beyond the end it gives the last sample.
  auto at = [&](double t) {
    for (const auto& s : samples)
      if (s.t >= t - 1e-9) return s;
    return samples.back();
  };
  // Times are measured from the first appearance, since the thread may need a step or so before it
  // shows anything.
  const double t0 = seen[0].second;
  EXPECT_EQ(at(t0).y, -480);         // built below the screen
  // The board rises 200 units, from -480 to -280, so -380 is half the way. Being above that after
  // a quarter of a second shows that the motion starts fast.
  EXPECT_GT(at(t0 + 0.25).y, -380);  // the soft ease-in covers most of the way early
  EXPECT_LT(at(t0 + 0.25).y, -280);
  EXPECT_NEAR(at(t0 + 1.5).y, -280, 1e-9);
  // The board leaves during the last half second, so at 2.75 it is halfway between -280 and -480.
  // The margin of 15 allows for the sample falling slightly to one side.
  EXPECT_NEAR(at(t0 + 2.75).y, -380, 15);  // linear on the way out
  EXPECT_EQ(at(6.5).text, "");             // both gone after six seconds
  EXPECT_EQ(frameLayer->size(), 0u);
  // The thread is stopped while the achievements and the banner it works with still exist.
  thread->stop();
}

TEST_F(BannerTest, BannerPiecesAndAndroidHeight) {
  AchievementServices services;
  services.androidOrKindleHost = true;
  Achievements a(services);
  auto thread = a.startAchievementThread(banner);
  a.pushAchievement({22u, "Wolf Pup"});
  // One and a half seconds is in the middle of the banner's time, when the slide in is over and
  // the slide out has not begun, so exact positions can be checked.
  run(1.5);
  ASSERT_TRUE(banner->board());
  // On Android and Kindle hosts the board rests at -184, which is 96 units higher than the -280
  // used elsewhere.
  EXPECT_NEAR(banner->board()->getLoc().y, -184, 1e-9);
  EXPECT_EQ(banner->board()->index(), 4u);
  EXPECT_EQ(banner->board()->priority(), 100);
  EXPECT_EQ(banner->icon()->index(), 22u);
  // The icon and the text are children of the board, so they move along with it and their own
  // positions are offsets from it.
  EXPECT_EQ(banner->icon()->getParent(), banner->board());
  EXPECT_EQ(banner->icon()->getLoc().x, -240);
  const auto& text = *banner->text();
  EXPECT_EQ(text.getParent(), banner->board());
  EXPECT_EQ(text.getLoc().x, 60);
  EXPECT_EQ(text.getLoc().y, -20);
  // The negative y scale flips the text vertically, so a change to the board's or the layer's
  // orientation has to be matched here.
  EXPECT_EQ(text.getScl().y, -1);
  EXPECT_EQ(text.textSize(), 27);
  EXPECT_EQ(text.priority(), 101);
  // Board, icon and text are each put on the layer, even though the last two are already children
  // of the first.
  EXPECT_EQ(frameLayer->size(), 3u);
  thread->stop();
}

TEST_F(BannerTest, WithoutAFontTheBannerStillSlides) {
  // The fixture's banner is replaced before the thread starts, because the thread works with the
  // one it is given. The default art has no font callback set.
  banner = std::make_shared<FrameLayerBanner>(frameLayer, actions, AchievementBannerArt{});
  AchievementServices services;
  Achievements a(services);
  auto thread = a.startAchievementThread(banner);
  a.pushAchievement({std::nullopt, "Mystery"});
  // The engine is stepped by hand because run() would read the text, which is null in this test.
  for (int i = 0; i < 60; ++i) engine.step();
  ASSERT_TRUE(banner->board());
  EXPECT_FALSE(banner->text());
  // An entry without an index falls back to icon 0 instead of leaving the icon out.
  EXPECT_EQ(banner->icon()->index(), 0u);
  EXPECT_NEAR(banner->board()->getLoc().y, -280, 1e-9);
  thread->stop();
}

}  // namespace
