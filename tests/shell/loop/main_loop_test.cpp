// The scene loop's order and events, over small scenes that raise scripted events.
#include "shell/loop/main_loop.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "code/elements/navigator.hpp"
#include "code/elements/registry.hpp"
#include "code/elements/scene.hpp"
#include "code/error.hpp"
#include "code/kinds/thread.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "lua/runtime.hpp"
#include "support/installed_engine.hpp"

namespace {

// What each stub scene raises, in order, a few frames after it was built.
std::map<std::string, std::deque<int>> g_script;
// Scene names in build order. A scene that fails to build is listed too, because its name goes in
// before it raises.
std::vector<std::string> g_built;
// One string for each build that did not raise, with the arguments run together and numbers cut to
// integers: a path and 3.0 give "game-worlds/forest.lua3".
std::map<std::string, std::vector<std::string>> g_args;

// Build function of all the test scenes: it records the name and arguments, takes the next
// scripted event and starts a thread that raises it later. With an empty script the scene raises
// no scripted event and the loop rests there, which is how many of the test paths end.
void stub(const std::string& name, bool hasLoaded, game::Scene& scene, const game::Args& args) {
  g_built.push_back(name);
  if (name == "loop-broken-gameplay") game::raise("could not find level data file named \"x.lua\"");
  std::string a;
  for (const auto& v : args)
    a += v.isString() ? v.asString() : v.isNumber() ? std::to_string(int(v.asNumber())) : "nil";
  g_args[name].push_back(a);
  int next = 0;
  if (!g_script[name].empty()) {
    next = g_script[name].front();
    g_script[name].pop_front();
  }
  auto t = game::makeThread(scene.env());
  // The scene is held weakly, so a waiting event neither keeps a dropped scene alive nor is raised
  // on it. Scene and event are parameters because the coroutine outlives the lambda object, and
  // captures would be gone when it resumes.
  t->run([](std::weak_ptr<game::Scene> s, int ev) -> eng::Task<> {
    for (int i = 0; i < 3; ++i) co_await eng::nextFrame();
    if (auto sc = s.lock(); sc && ev) sc->navEvent(ev);
  }(scene.selfScene(), next));
  // This runs while the scene is still being built, so event 1 comes before the scripted one three
  // frames later.
  if (hasLoaded) scene.navEvent(1);
}

// Runs during static initialisation, so the registry knows the names before a fixture is built.
// Each build function copies its name and flag, as it is called after this loop has ended.
const bool registered = [] {
  for (auto [name, loaded] : {std::pair{"loop-splash", false},
                              {"loop-main", true},
                              {"loop-world", true},
                              {"loop-loading", false},
                              {"loop-overworld", true},
                              {"loop-gameplay", true},
                              {"loop-broken-gameplay", true}}) {
    std::string n = name;
    game::Registry::instance().addScene<game::Scene>(
        n, [n, loaded = loaded](game::Scene& s, const game::Args& a) { stub(n, loaded, s, a); });
  }
  return true;
}();

struct Loop : ::testing::Test {
  eng::Engine engine;
  testsupport::InstalledEngine installed{engine};
  game::Navigator nav;
  game::MainLoop loop{nav, {}};
  std::vector<std::optional<int>> sent;
  int saves = 0, reports = 0;
  std::vector<std::string> callbacks;

  Loop() {
    // The script and the records are globals and would otherwise carry over from the test before.
    g_script.clear();
    g_built.clear();
    g_args.clear();
    loop.scenes = {"loop-splash", "loop-main", "loop-world", "loop-loading", "loop-overworld", "loop-gameplay", ""};
    game::MainLoopServices s;
    s.sendEvents = [this](std::optional<int> n) { sent.push_back(n); };
    s.saveGame = [this] { ++saves; };
    s.reportAchievementStatus = [this] { ++reports; };
    s.wolfWorldFile = [] { return std::string("game-worlds/forest.lua"); };
    s.wolfWorldNodeId = [] { return 3.0; };
    s.runNodeCallback = [this](const lua::Value& fn) { callbacks.push_back(fn.isFunction() ? "fn" : "?"); };
    loop = game::MainLoop(nav, s);
    // The assignment above puts a new MainLoop in place, so the stub names have to be set after
    // it.
    loop.scenes = {"loop-splash", "loop-main", "loop-world", "loop-loading", "loop-overworld", "loop-gameplay", ""};
  }
  // Clears the scenes while the engine is still installed, since members are destroyed only after
  // this body.
  ~Loop() override { nav.clearStack(); }
  // Many paths leave the loop waiting at a scene, so it gets a fixed number of frames and is then
  // stopped. The number must cover the whole path, and each scripted event alone takes three
  // frames.
  void run(int frames, bool overworldTest = false) {
    auto t = engine.scheduler().start(loop.run(overworldTest));
    for (int i = 0; i < frames; ++i) engine.step();
    t->stop();
  }
};

TEST_F(Loop, ThroughMenusToALevelAndBackToTheMap) {
  g_script["loop-splash"] = {1};
  g_script["loop-main"] = {2};
  g_script["loop-world"] = {2};
  g_script["loop-overworld"] = {2};  // go to level
  g_script["loop-gameplay"] = {2};   // win
  run(80);
  // Only the first eight builds are compared, because the loop goes on after the win.
  EXPECT_EQ(std::vector<std::string>(g_built.begin(), g_built.begin() + 8),
            (std::vector<std::string>{"loop-splash", "loop-main", "loop-world", "loop-loading", "loop-overworld",
                                      "loop-loading", "loop-gameplay", "loop-loading"}));
  EXPECT_EQ(g_args["loop-overworld"].front(), "game-worlds/forest.lua3");
  EXPECT_EQ(reports, 1);
  EXPECT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0], std::nullopt);  // everything queued is sent at the loading screens
}

TEST_F(Loop, MainMenuFromTheMapSkipsTheWorldSelectAndTheSplashWait) {
  g_script["loop-splash"] = {1};
  g_script["loop-main"] = {2, 2};
  g_script["loop-world"] = {2, 2};
  g_script["loop-overworld"] = {4};  // main menu
  run(80);
  // After the map: title screen directly (no world select in between), then the world select.
  auto it = std::find(g_built.begin(), g_built.end(), "loop-overworld");
  ASSERT_NE(it, g_built.end());
  EXPECT_EQ(*(it + 1), "loop-main");
  EXPECT_EQ(*(it + 2), "loop-world");
  EXPECT_EQ(std::count(g_built.begin(), g_built.end(), "loop-splash"), 1);
}

TEST_F(Loop, ChangeOfWorldReturnsToTheWorldSelect) {
  g_script["loop-splash"] = {1};
  g_script["loop-main"] = {2};
  g_script["loop-world"] = {2, 3};
  g_script["loop-overworld"] = {3};
  run(60);
  auto it = std::find(g_built.begin(), g_built.end(), "loop-overworld");
  ASSERT_NE(it, g_built.end());
  EXPECT_EQ(*(it + 1), "loop-world");
}

TEST_F(Loop, SecretRunsTheCallbackForTheDifficultyPlayedThenReportsAndSaves) {
  lua::Runtime lua;
  // The function is only a marker: the fixture's callback notes that it was given a function and
  // does not call it.
  auto fn = lua.makeFunction("secret", [](lua::Args&) { return std::vector<lua::Value>{}; });
  auto byDifficulty = lua::Table::make();
  byDifficulty->set(std::string("hard"), fn);
  struct Case {
    std::optional<std::string> difficulty;
    lua::Value onSecret;
    int callbacks;
  };
  // onSecret may be one function or a table by difficulty. "easy" is not in the table and the last
  // case has no value, so neither runs a callback, yet the game is saved once in each case.
  for (Case c : {Case{std::nullopt, fn, 1}, Case{"hard", lua::Value(byDifficulty), 1},
                 Case{"easy", lua::Value(byDifficulty), 0}, Case{std::nullopt, lua::Value(), 0}}) {
    g_script.clear();
    callbacks.clear();
    saves = 0;
    nav.clearStack();
    g_script["loop-overworld"] = {2};
    g_script["loop-gameplay"] = {5};
    loop.mapRecord.node = game::MapRecord::Node{};
    loop.mapRecord.node->onSecret = c.onSecret;
    loop.mapRecord.difficulty = c.difficulty;
    run(40, /*overworldTest=*/true);
    EXPECT_EQ(static_cast<int>(callbacks.size()), c.callbacks);
    EXPECT_EQ(saves, 1);
  }
}

TEST_F(Loop, QuitSendsTenEventsAndRestartReloadsTheSameLevel) {
  // The map raises its event once, so on the visit after the quit it stays put and the counts
  // hold: two builds of the level and two of the map.
  g_script["loop-overworld"] = {2};
  g_script["loop-gameplay"] = {4, 6};  // restart, then quit
  loop.mapRecord.level = "game-levels/forest-1.lua";
  run(80, true);
  // Restart loads the level again without the map; quit goes back to the map.
  EXPECT_EQ(g_args["loop-gameplay"].size(), 2u);
  EXPECT_EQ(std::count(g_built.begin(), g_built.end(), "loop-overworld"), 2);
  EXPECT_EQ(g_args["loop-gameplay"][0], g_args["loop-gameplay"][1]);
  EXPECT_NE(std::find(sent.begin(), sent.end(), std::optional<int>(10)), sent.end());
}

TEST_F(Loop, WorldMapTestStartsAtTheMapAndEndsOnAChangeOfWorld) {
  g_script["loop-overworld"] = {3};
  run(40, true);
  // The whole list is compared, so this also shows that no scene is built after the change of
  // world.
  EXPECT_EQ(g_built, (std::vector<std::string>{"loop-loading", "loop-overworld"}));
  EXPECT_EQ(reports, 0);  // no start-up achievement report without the title screen
}

}  // namespace

namespace {

// A level that cannot load is logged and the player is back on the world map, never stuck on the
// loading screen.
TEST_F(Loop, ALevelThatFailsToLoadGoesBackToTheMap) {
  loop.scenes.gameplay = "loop-broken-gameplay";
  g_script["loop-splash"] = {1};
  g_script["loop-main"] = {2};
  g_script["loop-world"] = {2};
  g_script["loop-overworld"] = {2, 2};
  eng::LogCapture log;
  run(80);
  EXPECT_TRUE(log.contains("error: could not find level data file named \"x.lua\""));
  // Entries 0 to 3 are splash, main, world and loading. The failed build at 6 is followed by the
  // loading screen at 7 and the map at 8.
  EXPECT_EQ(std::vector<std::string>(g_built.begin() + 4, g_built.begin() + 8),
            (std::vector<std::string>{"loop-overworld", "loop-loading", "loop-broken-gameplay", "loop-loading"}));
  EXPECT_EQ(g_built[8], "loop-overworld");
  EXPECT_FALSE(loop.gameplay);
}

}  // namespace

namespace {

// The dormant memory test: the list's first level, loaded and quit round after round, with a
// report of what lives after each round and at the end, between its markers.
TEST_F(Loop, TheMemoryTestLoadsTheFirstLevelEachRoundAndReportsBetweenItsMarkers) {
  g_script["loop-gameplay"] = {6, 6};  // the player quits each round
  eng::LogCapture log;
  auto t = engine.scheduler().start(loop.runMemoryTest({lua::Value("game-levels/one.lua"), lua::Value("two.lua")}, 2));
  for (int i = 0; i < 40; ++i) engine.step();
  t->stop();
  // Both rounds take the first entry; two.lua is in the list but is not loaded.
  EXPECT_EQ(g_args["loop-gameplay"], (std::vector<std::string>{"game-levels/one.lua", "game-levels/one.lua"}));
  // Report lines hold a tab and markers do not, so this keeps the markers alone, in their order.
  std::vector<std::string> markers;
  for (const auto& l : log.lines())
    if (l.find('\t') == std::string::npos) markers.push_back(l);
  EXPECT_EQ(markers,
            (std::vector<std::string>{"start iteration", "successful iterations: 1", "-- POST LOAD HISTOGRAM START --",
                                      "--  POST LOAD HISTOGRAM END  --", "start iteration", "successful iterations: 2",
                                      "-- POST LOAD HISTOGRAM START --", "--  POST LOAD HISTOGRAM END  --",
                                      "-- FINAL HISTOGRAM START --", "--  FINAL HISTOGRAM END  --"}));
  EXPECT_GT(log.lines().size(), markers.size());  // the report lines: kinds and their counts
}

}  // namespace
