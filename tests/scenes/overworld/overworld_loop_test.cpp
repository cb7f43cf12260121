// The world map in the real game, headless: the world-map test mode on a fresh save, through the
// scene loop, with scripted taps; and a captured frame of each world map under out/.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "code/elements/environment.hpp"
#include "code/elements/navigator.hpp"
#include "code/elements/registry.hpp"
#include "code/kinds/state_machine.hpp"
#include "code/kinds/thread.hpp"
#include "engine/engine.hpp"
#include "engine/gfx/image.hpp"
#include "engine/gfx/renderer.hpp"
#include "engine/host.hpp"
#include "engine/input/touch_sensor.hpp"
#include "engine/log.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/overworld/overworld_congratulations.hpp"
#include "rigs/overworld/overworld_flag.hpp"
#include "rigs/overworld/overworld_mansions.hpp"
#include "rigs/overworld/overworld_pigs.hpp"
#include "scenes/overworld/overworld_texts.hpp"
#include "scenes/overworld/scene_overworld.hpp"
#include "shell/constants/game_constants.hpp"
#include "shell/game_state_store.hpp"
#include "shell/start/game.hpp"

namespace fs = std::filesystem;
using game::LEVEL_STATE_COMPLETED_EASY, game::LEVEL_STATE_COMPLETED_MEDIUM, game::LEVEL_STATE_COMPLETED_HARD,
    game::LEVEL_STATE_UNLOCKED;

namespace {

// What the stand-in level scene was loaded with.
std::vector<std::vector<lua::Value>> g_levelLoads;
// What the stand-in won level does before it raises its win: the win breakdown's part.
std::function<void()> g_onWin;

const bool registered = [] {
  auto& r = game::Registry::instance();
  r.addScene<game::Scene>("test-map-loading", [](game::Scene&, const game::Args&) {});
  r.addScene<game::Scene>("test-map-level", [](game::Scene& s, const game::Args& a) {
    g_levelLoads.push_back(a);
    s.navEvent(game::events::LOADED);
  });
  // A level that is won a few frames after it starts.
  r.addScene<game::Scene>("test-map-level-won", [](game::Scene& s, const game::Args& a) {
    g_levelLoads.push_back(a);
    s.navEvent(game::events::LOADED);
    game::makeThread(s.env())->run([](std::weak_ptr<game::Scene> w) -> eng::Task<> {
      for (int i = 0; i < 5; ++i) co_await eng::nextFrame();
      if (g_onWin) g_onWin();
      if (auto sc = w.lock()) sc->navEvent(game::events::LEVEL_WIN);
    }(s.selfScene()));
  });
  return true;
}();

// A working folder with the generated content, the world files and a configuration that starts
// the world-map test on the given world.
struct MapRun : ::testing::Test {
  fs::path old = fs::current_path();
  fs::path dir;
  MapRun() {
    dir = fs::temp_directory_path() / ("pelloquin-map-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::create_directory_symlink(old / "resources", dir / "resources");
    fs::copy(old / "game-worlds", dir / "game-worlds", fs::copy_options::recursive);
    fs::current_path(dir);
    g_levelLoads.clear();
  }
  ~MapRun() override {
    gamePtr.reset();
    hostPtr.reset();
    fs::current_path(old);
    fs::remove_all(dir);
  }
  void configure(const std::string& world) {
    std::ifstream in(old / "default.config.lua");
    std::stringstream text;
    text << in.rdbuf();
    std::string cfg = std::regex_replace(text.str(), std::regex("TEST_OVERWORLD = false"), "TEST_OVERWORLD = true");
    cfg = std::regex_replace(cfg, std::regex("TEST_OVERWORLD_NAME = \"forest\""),
                             "TEST_OVERWORLD_NAME = \"" + world + "\"");
    std::ofstream(dir / "default.config.lua") << cfg;
    std::ofstream(dir / "config.lua") << cfg;
  }
  // Starts the game on the world for at most `frames` frames, its loading screen and level the
  // stand-ins above; ok is false when the start failed.
  std::unique_ptr<eng::Host> hostPtr;
  std::unique_ptr<game::Game> gamePtr;
  bool boot(const std::string& world, std::uint64_t frames, const char* level = "test-map-level") {
    configure(world);
    hostPtr = std::make_unique<eng::Host>(options(frames));
    gamePtr = std::make_unique<game::Game>(*hostPtr);
    if (!gamePtr->start()) return false;
    gamePtr->mainLoop()->scenes.loading = "test-map-loading";
    gamePtr->mainLoop()->scenes.gameplay = level;
    return true;
  }
  static eng::HostOptions options(std::uint64_t frames) {
    eng::HostOptions o;
    o.headless = true;
    o.frames = frames;
    o.seed = 7;
    return o;
  }
};

std::shared_ptr<game::OverworldScene> mapOf(game::Game& g) {
  return std::dynamic_pointer_cast<game::OverworldScene>(g.mainLoop()->overworld);
}

bool idling(const std::shared_ptr<game::OverworldScene>& m) {
  return m && m->machine && m->machine->getState() == m->stIdle;
}

TEST_F(MapRun, AFreshForestOpensNodeOneAndItsFlagStartsTheTutorial) {
  ASSERT_TRUE(boot("forest", 1500));
  eng::Host& host = *hostPtr;
  game::Game& g = *gamePtr;
  // Once the map idles, a tap on the play flag of node 1.
  int idleFrames = 0;
  bool tapped = false;
  eng::TouchSensor& touch = host.touch();
  host.engine().addHook(eng::Phase::Late, [&](double) {
    auto m = mapOf(g);
    if (!idling(m) || tapped) return;
    if (++idleFrames < 30) return;
    const auto flag = m->playFlag->touch->getWorldLoc();
    const auto w = m->objectLayer->worldToWnd(flag.x, flag.y);
    if (idleFrames == 30) touch.queueTouch({eng::TouchEvent::Kind::Down, 1, w.x, w.y});
    if (idleFrames == 33) {
      touch.queueTouch({eng::TouchEvent::Kind::Up, 1, w.x, w.y});
      tapped = true;
    }
  });
  EXPECT_EQ(g.run(), 0);
  ASSERT_TRUE(tapped) << "the map never became idle";
  ASSERT_EQ(g_levelLoads.size(), 1u);
  const auto& args = g_levelLoads.front();
  ASSERT_GE(args.size(), 3u);
  EXPECT_EQ(args[0].asString(), "game-levels/new-forest-new-tutorial.lua");
  EXPECT_TRUE(args[1].isNil());
  EXPECT_EQ(args[2].asString(), "Learning to Pelloquin");
  // The visit saved: the fly-in and the first-visit mark are gone, node 1 is no longer new.
  const auto& forest = g.store().gamestate->worlds.at("forest");
  EXPECT_FALSE(forest.flyIn);
  EXPECT_FALSE(forest.isNew);
  EXPECT_FALSE(forest.nodes.at(0).isNew);
  EXPECT_EQ(g.mainLoop()->mapRecord.worldName, "forest");
}

// The map's window pixels of a point of its object layer or of its UI layer.
eng::Vec2 onMap(const game::OverworldScene& m, eng::Vec2 p) { return m.objectLayer->worldToWnd(p.x, p.y); }
eng::Vec2 onUi(const game::OverworldScene& m, eng::Vec2 p) { return m.uiLayer->worldToWnd(p.x, p.y); }

// Drives one game run: each frame a step of the script looks at the map and may tap; the run ends
// when the script says so or at the frame limit.
struct Driver {
  Driver(eng::Host& h, game::Game& game) : host(h), g(game) {}
  eng::Host& host;
  game::Game& g;
  std::vector<std::pair<std::uint64_t, eng::TouchEvent>> queued;
  std::uint64_t frame = 0;
  // Frames the map has idled in a row; Idle takes taps once its camera has settled.
  int idleFrames = 0;
  bool settled() const { return idleFrames > 40; }
  void tapAt(eng::Vec2 w) {
    queued.push_back({frame + 1, {eng::TouchEvent::Kind::Down, 1, w.x, w.y}});
    queued.push_back({frame + 4, {eng::TouchEvent::Kind::Up, 1, w.x, w.y}});
  }
  // step(m) is called every frame with the current map (or null); it returns false to end the run.
  void run(const std::function<bool(const std::shared_ptr<game::OverworldScene>&)>& step) {
    host.engine().addHook(eng::Phase::Late, [this, step](double) {
      ++frame;
      for (auto it = queued.begin(); it != queued.end();)
        if (it->first <= frame) {
          host.touch().queueTouch(it->second);
          it = queued.erase(it);
        } else {
          ++it;
        }
      auto m = mapOf(g);
      idleFrames = idling(m) ? idleFrames + 1 : 0;
      if (!step(m)) host.quit(0);
    });
    g.run();
  }
};

game::WorldProgress& forest(game::Game& g) { return g.store().gamestate->worlds.at("forest"); }

// A forest whose first nodes are won: node k of the list gets state k, node 6 (the straw mansion)
// the given state; the world has been visited before and the wolf stands on `at`.
void wonForest(game::Game& g, std::vector<int> states, int at) {
  auto& f = forest(g);
  for (std::size_t i = 0; i < states.size(); ++i) f.nodes[i].state = states[i];
  for (auto& n : f.nodes) n.isNew = false;
  f.flyIn = false;
  f.isNew = false;
  g.store().gamestate->wolfWorldNodeId = at;
}

TEST_F(MapRun, WonNodesShowTheirIconsAndTheNewMansionNodeDrawsTheWolf) {
  ASSERT_TRUE(boot("forest", 1500));
  eng::Host& host = *hostPtr;
  game::Game& g = *gamePtr;
  wonForest(g,
            {LEVEL_STATE_COMPLETED_EASY, LEVEL_STATE_COMPLETED_EASY, LEVEL_STATE_COMPLETED_MEDIUM,
             LEVEL_STATE_COMPLETED_HARD, LEVEL_STATE_COMPLETED_EASY, LEVEL_STATE_UNLOCKED},
            5);
  forest(g).nodes[5].isNew = true;
  std::shared_ptr<game::OverworldScene> seen;
  Driver d(host, g);
  d.run([&](const std::shared_ptr<game::OverworldScene>& m) {
    if (m && !seen) seen = m;
    return !(d.settled() && m->currentNode->id == 6);
  });
  ASSERT_TRUE(seen);
  ASSERT_TRUE(idling(seen)) << "the wolf never reached node 6";
  const unsigned expected[5] = {SD_OVERWORLD_NODE_ICON_EASY_DONE, SD_OVERWORLD_NODE_ICON_EASY_DONE,
                                SD_OVERWORLD_NODE_ICON_MEDIUM_DONE, SD_OVERWORLD_NODE_ICON_HARD_DONE,
                                SD_OVERWORLD_NODE_ICON_EASY_DONE};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(seen->icons[static_cast<std::size_t>(i)]->index(), expected[i]) << "node " << i + 1;
  // The mansion stands on node 6: its icon is hidden, its price tag shows, and its flag offers
  // the purchase.
  EXPECT_FALSE(seen->icons[5]->isVisible().value_or(true));
  EXPECT_TRUE(seen->priceTags.at("straw").text->text() == "100");
  EXPECT_TRUE(seen->playFlag->isVisible() || seen->playFlag->machine->getState() == seen->playFlag->unfurling);
  EXPECT_FALSE(forest(g).nodes[5].isNew);
  EXPECT_EQ(g.store().gamestate->wolfWorldNodeId, 6);
  EXPECT_TRUE(seen->cameraAtTarget());
}

// A mansion bought with enough coins starts its level at once; one coin short gives the too-poor
// feedback and leaves coins and price alone.
struct PurchaseCase {
  double coins;
  bool bought;
};
class MansionPurchase : public MapRun, public ::testing::WithParamInterface<PurchaseCase> {};

TEST_P(MansionPurchase, TheFlagOfAPricedNodeBuysOrRefuses) {
  const auto c = GetParam();
  ASSERT_TRUE(boot("forest", 2500));
  eng::Host& host = *hostPtr;
  game::Game& g = *gamePtr;
  wonForest(g, {2, 2, 2, 2, 2, LEVEL_STATE_UNLOCKED}, 6);
  g.store().gamestate->coins = c.coins;
  enum { Waiting, FlagTapped, OkTapped } stage = Waiting;
  int wait = 0;
  bool tooPoor = false;
  Driver d(host, g);
  d.run([&](const std::shared_ptr<game::OverworldScene>& m) {
    if (!g_levelLoads.empty()) return false;
    if (!m) return true;
    if (m->machine && m->machine->getState() == m->stTooPoor) tooPoor = true;
    if (tooPoor && ++wait > 30) return false;
    if (stage == Waiting && d.settled() && m->playFlag->isVisible()) {
      d.tapAt(onMap(*m, m->playFlag->touch->getWorldLoc()));
      stage = FlagTapped;
    } else if (stage == FlagTapped && m->machine->getState() == m->stUnlock &&
               m->dialog.ok->isVisible().value_or(false) && ++wait == 20) {
      d.tapAt(onUi(*m, m->dialog.ok->getWorldLoc()));
      stage = OkTapped;
    }
    return true;
  });
  const auto& node6 = forest(g).nodes[5];
  if (c.bought) {
    ASSERT_EQ(g_levelLoads.size(), 1u);
    EXPECT_EQ(g_levelLoads[0][0].asString(), "game-levels/forest-mansion-straw.lua");
    EXPECT_TRUE(g_levelLoads[0][1].isNil());
    EXPECT_EQ(g.store().gamestate->coins, c.coins - 100);
    EXPECT_EQ(node6.price.value_or(-1), 0);
  } else {
    EXPECT_TRUE(tooPoor);
    EXPECT_TRUE(g_levelLoads.empty());
    EXPECT_EQ(g.store().gamestate->coins, c.coins);
    EXPECT_EQ(node6.price.value_or(-1), 100);
  }
}

INSTANTIATE_TEST_SUITE_P(Coins, MansionPurchase, ::testing::Values(PurchaseCase{100, true}, PurchaseCase{99, false}));

TEST_F(MapRun, AWonMansionCollapsesAndItsPigsRunToTheNextOne) {
  ASSERT_TRUE(boot("forest", 2500));
  eng::Host& host = *hostPtr;
  game::Game& g = *gamePtr;
  wonForest(g, {2, 2, 2, 2, 2, LEVEL_STATE_COMPLETED_EASY, LEVEL_STATE_UNLOCKED}, 6);
  forest(g).nodes[5].destroyMe = true;
  forest(g).nodes[5].price = 0;
  forest(g).nodes[6].isNew = true;
  bool strawFled = false, stickTaunted = false, crumbled = false;
  std::shared_ptr<game::OverworldScene> seen;
  Driver d(host, g);
  d.run([&](const std::shared_ptr<game::OverworldScene>& m) {
    if (!m) return true;
    seen = m;
    strawFled = strawFled || m->pigs[0]->machine->getState() == m->pigs[0]->fleeState;
    stickTaunted = stickTaunted || m->pigs[1]->machine->getState() == m->pigs[1]->tauntState;
    crumbled = crumbled || m->mansions[0]->machine->getState() == m->mansions[0]->collapsing;
    return !(d.settled() && m->currentNode->id == 7);
  });
  ASSERT_TRUE(seen);
  EXPECT_TRUE(crumbled);
  EXPECT_TRUE(strawFled);
  EXPECT_TRUE(stickTaunted);
  EXPECT_EQ(seen->mansions[0]->machine->getState(), seen->mansions[0]->rubble);
  EXPECT_FALSE(forest(g).nodes[5].destroyMe);
  // The wolf then walked on to the newly opened node.
  EXPECT_EQ(seen->currentNode->id, 7);
  EXPECT_EQ(g.store().gamestate->wolfWorldNodeId, 7);
}

TEST_F(MapRun, AWonLevelLandsOnTheMapWhichOpensTheNextNodeAndWalksThere) {
  ASSERT_TRUE(boot("forest", 3000, "test-map-level-won"));
  eng::Host& host = *hostPtr;
  game::Game& g = *gamePtr;
  wonForest(g, {LEVEL_STATE_UNLOCKED}, 1);
  // The win breakdown's part: the node's unlock callback for the difficulty played.
  g_onWin = [&] {
    const auto& rec = g.mainLoop()->mapRecord;
    ASSERT_TRUE(rec.node);
    ASSERT_TRUE(rec.node->onWin.isFunction());
    rec.node->onWin.asFunction().call({});
  };
  bool tapped = false;
  int visits = 0;
  std::shared_ptr<game::OverworldScene> last;
  Driver d(host, g);
  d.run([&](const std::shared_ptr<game::OverworldScene>& m) {
    if (m != last && m) {
      last = m;
      ++visits;
    }
    if (!m) return true;
    if (visits == 1 && !tapped && d.settled() && m->playFlag->isVisible()) {
      d.tapAt(onMap(*m, m->playFlag->touch->getWorldLoc()));
      tapped = true;
    }
    return !(visits == 2 && d.settled() && m->currentNode->id == 2);
  });
  g_onWin = nullptr;
  EXPECT_EQ(visits, 2);
  ASSERT_TRUE(last);
  EXPECT_EQ(forest(g).nodes[0].state, LEVEL_STATE_COMPLETED_EASY);
  EXPECT_EQ(forest(g).nodes[1].state, LEVEL_STATE_UNLOCKED);
  EXPECT_FALSE(forest(g).nodes[1].isNew);
  EXPECT_EQ(last->currentNode->id, 2);
  EXPECT_EQ(last->icons[1]->index(), static_cast<unsigned>(SD_OVERWORLD_NODE_ICON_PIG));
}

TEST_F(MapRun, ABrokenMapIsReportedAndOpensAtNodeOne) {
  configure("forest");
  // The forest's map with node 18's id taken away, and a saved node the world does not have.
  std::ifstream in(old / "resources/build/tilemap-lua-files/worlds/forest.lua");
  std::stringstream text;
  text << in.rdbuf();
  std::string map = std::regex_replace(text.str(), std::regex(R"(\["id"\] = "18",)"), "");
  std::ofstream(dir / "broken-forest.lua") << map;
  std::ifstream win(dir / "game-worlds/forest.lua");
  std::stringstream wtext;
  wtext << win.rdbuf();
  std::ofstream(dir / "game-worlds/forest.lua") << std::regex_replace(
      wtext.str(), std::regex("resources/build/tilemap-lua-files/worlds/forest.lua"), "broken-forest.lua");
  eng::LogCapture log;
  eng::Host host(options(1500));
  game::Game g(host);
  ASSERT_TRUE(g.start());
  g.mainLoop()->scenes.loading = "test-map-loading";
  wonForest(g, {LEVEL_STATE_UNLOCKED}, 40);
  std::shared_ptr<game::OverworldScene> seen;
  Driver d(host, g);
  d.run([&](const std::shared_ptr<game::OverworldScene>& m) {
    seen = m ? m : seen;
    return !idling(m);
  });
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->currentNode->id, 1);
  EXPECT_EQ(seen->nodes.size(), 17u);
  EXPECT_FALSE(seen->nodes.at(17)->nodeRight);  // the link to the node that is not on the map
  namespace says = game::overworld::text;
  EXPECT_TRUE(log.contains(says::objectWithoutId("broken-forest.lua", 18)));
  EXPECT_TRUE(log.contains(says::linkToMissingNode("game-worlds/forest.lua", 17, "right", 18)));
  EXPECT_TRUE(log.contains(says::nodeNotOnMap("game-worlds/forest.lua", 18)));
  EXPECT_TRUE(log.contains(says::savedNodeOutside("game-worlds/forest.lua", 40)));
}

TEST_F(MapRun, AClearedWorldShowsItsPopupOnceAndNoKeepsThePlayerOnTheMap) {
  ASSERT_TRUE(boot("forest", 2500));
  eng::Host& host = *hostPtr;
  game::Game& g = *gamePtr;
  // Every three-level node won on hard, every one-path node won.
  std::vector<int> states;
  for (const auto& n : forest(g).nodes)
    states.push_back(n.level && std::holds_alternative<game::LevelPaths>(*n.level) ? game::LEVEL_STATE_COMPLETED_HARD
                                                                                   : LEVEL_STATE_COMPLETED_EASY);
  wonForest(g, states, 1);
  for (auto& n : forest(g).nodes) n.price = 0;
  enum { Waiting, Dismissed, Answered } stage = Waiting;
  std::shared_ptr<game::OverworldScene> seen;
  int wait = 0;
  Driver d(host, g);
  d.run([&](const std::shared_ptr<game::OverworldScene>& m) {
    if (!m) return true;
    seen = m;
    const bool inPopup = m->machine->getState() == m->stCongratulations;
    if (stage == Waiting && inPopup && m->congratulations->busy == false && ++wait == 10) {
      d.tapAt(onUi(*m, {0, 0}));
      stage = Dismissed;
      wait = 0;
    } else if (stage == Dismissed && inPopup && m->dialog.no->isVisible().value_or(false) && ++wait == 20) {
      d.tapAt(onUi(*m, m->dialog.no->getWorldLoc()));
      stage = Answered;
    }
    return !(stage == Answered && d.settled());
  });
  ASSERT_TRUE(seen);
  EXPECT_EQ(stage, Answered);
  EXPECT_EQ(seen->congratulations->percent, 100);
  EXPECT_EQ(seen->congratulations->stamp->color().a, 1.f);
  EXPECT_EQ(seen->congratulations->text->text(), game::worldClearedText(100));
  EXPECT_FALSE(seen->congratulations->panel->isVisible().value_or(false));
  EXPECT_FALSE(seen->congratulations->banner->isVisible().value_or(false));
  EXPECT_TRUE(forest(g).completed);
  EXPECT_TRUE(idling(seen));
}

class WorldFrames : public MapRun, public ::testing::WithParamInterface<const char*> {};

TEST_P(WorldFrames, EachWorldMapIsCapturedOnceTheMapIdles) {
  const std::string world = GetParam();
  configure(world);
  const std::string out = (old / "out" / ("overworld-" + world + ".png")).string();
  fs::create_directories(old / "out");
  fs::remove(out);
  eng::HostOptions o = options(2000);
  eng::Host host(o);
  game::Game g(host);
  ASSERT_TRUE(g.start());
  g.mainLoop()->scenes.loading = "test-map-loading";
  g.mainLoop()->scenes.gameplay = "test-map-level";
  int idleFrames = 0;
  host.engine().addHook(eng::Phase::Late, [&](double) {
    if (idling(mapOf(g)) && ++idleFrames == 45) host.quit(0);
  });
  g.run();
  ASSERT_EQ(idleFrames, 45) << world << " never became idle";
  ASSERT_TRUE(host.renderer());
  host.renderer()->drawFrame();
  ASSERT_TRUE(host.renderer()->capturePng(out));
  EXPECT_TRUE(fs::exists(out));
  auto m = mapOf(g);
  EXPECT_EQ(m->nodes.size(), 18u);
  EXPECT_EQ(m->mansions.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Live, WorldFrames, ::testing::Values("forest", "cave", "city"));

}  // namespace
