// The game-state record and its operations: a new state, the player's reset, the node-progress
// rule, world choice, sound setting, and the upgrade of older saves.
#include <gtest/gtest.h>

#include "engine/log.hpp"
#include "shell/game_state_store.hpp"
#include "shell/save_file.hpp"
#include "shell/state_texts.hpp"
#include "shell_test_support.hpp"

namespace {

using namespace game;
using shelltest::TempDir;

// A table inside a tree, to change a fixture in place.
lua::Table& edit(const lua::Value& v) { return *v.tablePtr(); }

// The state is copied out of a store that lives only for this call, so each test gets its own
// value to change and needs neither a save file nor services.
GameState freshState() {
  GameStateStore store;
  InitGamestate(store, false);
  return *store.gamestate;
}

// The log capture must exist before freshState runs, since the PLAYER INFO line is written while
// the state is built. The three nils are the player's details, which a first start doesn't have
// yet.
TEST(GameState, NewStateHasTheFirstStartLayout) {
  eng::LogCapture log;
  const GameState s = freshState();
  EXPECT_TRUE(log.contains("PLAYER INFO\tnil\tnil\tnil"));
  // The number is written out instead of using CURRENT_GAMESTATE_VERSION, so a new state whose
  // version changes fails here and the change has to be made knowingly.
  EXPECT_EQ(s.version, 2.13);
  EXPECT_EQ(s.coins, 0);
  EXPECT_EQ(s.costume, "normal");
  EXPECT_EQ(s.trail, "dots");
  EXPECT_EQ(s.boughtCostumes, std::set<std::string>{"normal"});
  EXPECT_EQ(s.boughtItems.trails, std::set<std::string>{"dots"});
  EXPECT_EQ(s.boughtItems.spins, 0);
  EXPECT_EQ(s.wolfLevel, 1);
  EXPECT_FALSE(s.xpboost);
  EXPECT_TRUE(s.coinboost);
  EXPECT_EQ(s.currentWorld, "forest");
  EXPECT_EQ(s.wolfWorldFile, "game-worlds/forest.lua");
  EXPECT_EQ(s.wolfWorldNodeId, 1);
  ASSERT_EQ(s.worlds.size(), 3u);
  // Only forest is open and set to fly in; the other worlds start locked. Even in a locked world
  // node 1 is already unlocked and new, so opening the world needs no further step on its nodes.
  for (const auto& [name, w] : s.worlds) {
    SCOPED_TRACE(name);
    EXPECT_EQ(w.file, "game-worlds/" + name + ".lua");
    EXPECT_EQ(w.isLocked, name != "forest");
    EXPECT_TRUE(w.isNew);
    EXPECT_EQ(w.flyIn, name == "forest");
    EXPECT_EQ(w.startNodeId, 1);
    ASSERT_EQ(w.nodes.size(), 18u);
    for (int i = 1; i <= 18; ++i) {
      // Nodes are counted from 1 in the game and from 0 in the vector, hence the i - 1.
      const NodeProgress& n = w.nodes[static_cast<std::size_t>(i - 1)];
      EXPECT_EQ(n.state, i == 1 ? LEVEL_STATE_UNLOCKED : LEVEL_STATE_LOCKED) << i;
      EXPECT_EQ(n.isNew, i == 1) << i;
      // A node's level is either one path or a LevelPaths with easy, medium and hard. Nodes 6, 12
      // and 18 hold a single path in each world, and so does node 1 of forest, the tutorial.
      EXPECT_EQ(std::holds_alternative<std::string>(*n.level), i % 6 == 0 || (name == "forest" && i == 1)) << i;
    }
  }
  const auto& forest = s.worlds.at("forest").nodes;
  EXPECT_EQ(std::get<std::string>(*forest[0].level), "game-levels/new-forest-new-tutorial.lua");
  // The number in a path is not the node's number: it falls one further behind for each
  // single-level node passed at 6 and 12. Index 6 is node 7 and uses file 6; index 16 below is
  // node 17 and uses file 15.
  EXPECT_EQ(std::get<LevelPaths>(*forest[6].level).medium, "game-levels/new-forest-6-med.lua");
  EXPECT_EQ(std::get<std::string>(*forest[11].level), "game-levels/forest-mansion-stick.lua");
  EXPECT_EQ(forest[5].price, 100);
  EXPECT_EQ(s.worlds.at("city").nodes[17].price, 750);
  EXPECT_EQ(std::get<LevelPaths>(*s.worlds.at("cave").nodes[16].level).hard, "game-levels/new-cave-15-hard.lua");
}

// Every field is first moved off its starting value, so that a kept field and a reset one can be
// told apart afterwards.
TEST(GameState, ResetKeepsWhatThePlayerOwnsAndLosesProgress) {
  GameStateStore store;
  InitGamestate(store, false);
  GameState& s = *store.gamestate;
  s.coins = 777;
  s.SOUND_MUTED = true;
  s.tweetedThisSession = true;
  s.currentPlayerUniqueID = "id-1";
  s.currentPlayerName = "Wolfie";
  s.OSMERCloudID = "osmer-9";
  s.boughtCostumes.insert("ninja");
  s.boughtItems.trails.insert("hearts");
  s.boughtItems.spins = 3;
  s.xpboost = 20000;
  s.wolfLevel = 7;
  s.tutorials = {1, 2};
  s.usedCheats = {"anvil"};
  s.totalScore.overall = 90000;
  s.costume = "ninja";
  s.neverReview = true;
  s.registered = true;
  gotoWorld(s, "cave");
  // Completing an unlocked node as easy with the destroy flag also sets its destroyMe, so the
  // reset has both a state and a flag to clear on this node.
  setAnyNodeGameState(s, "forest", 1, LEVEL_STATE_COMPLETED_EASY, true);

  // With true, the call reads the state already in the store to carry over what is kept. The state
  // is then fetched again as r, and s is not used past this point.
  InitGamestate(store, true);
  const GameState& r = *store.gamestate;
  EXPECT_EQ(r.coins, 777);
  EXPECT_EQ(r.SOUND_MUTED, true);
  EXPECT_TRUE(r.tweetedThisSession);
  EXPECT_EQ(r.currentPlayerUniqueID, "id-1");
  EXPECT_EQ(r.currentPlayerName, "Wolfie");
  EXPECT_EQ(r.OSMERCloudID, "osmer-9");
  EXPECT_EQ(r.boughtCostumes, (std::set<std::string>{"normal", "ninja"}));
  EXPECT_EQ(r.boughtItems.trails, (std::set<std::string>{"dots", "hearts"}));
  EXPECT_EQ(r.boughtItems.spins, 3);
  // The running boost is lost although bought costumes, trails and spins stay. The field compares
  // equal to both false and 0.0, so it holds either a flag or a number.
  EXPECT_EQ(r.xpboost, 0.0);
  EXPECT_EQ(r.wolfLevel, 1);
  EXPECT_TRUE(r.tutorials.empty());
  EXPECT_TRUE(r.usedCheats.empty());
  EXPECT_EQ(r.totalScore.overall, 0);
  EXPECT_EQ(r.costume, "normal");
  EXPECT_FALSE(r.neverReview);
  EXPECT_FALSE(r.registered);
  EXPECT_EQ(r.currentWorld, "forest");
  EXPECT_EQ(r.worlds.at("forest").nodes[0].state, LEVEL_STATE_UNLOCKED);
  EXPECT_FALSE(r.worlds.at("forest").nodes[0].destroyMe);
  EXPECT_TRUE(r.worlds.at("cave").isLocked);

  // Passing false over an existing state is not the same as starting with an empty store: the
  // coins drop to 0, but the spins are still carried over.
  InitGamestate(store, false);
  EXPECT_EQ(store.gamestate->coins, 0);
  EXPECT_EQ(store.gamestate->boughtItems.spins, 3);
}

TEST(GameState, NodeProgressFollowsEveryRule) {
  const std::optional<int> none;
  // One case of the rule: the state asked for, the node's state before (none when it has no state
  // at all), and what the node must hold afterwards.
  struct Row {
    int requested;
    std::optional<int> current;
    std::optional<int> stored;
    bool isNew;
    bool destroyMe;  // with the destroy flag
  };
  // Four requests against six current states, each run with and without the flag, make 48 cases.
  // Unlocking only lifts 0 to 1 and leaves a node without a state as it is. A completion never
  // lowers a state: easy (2) on 3 stays 3, hard (4) on 2 gives 4, and a missing state takes the
  // request. Only easy on an unlocked node marks it for destruction.
  const Row rows[] = {
      {LEVEL_STATE_UNLOCKED, none, none, false, false},
      {LEVEL_STATE_UNLOCKED, 0, 1, true, false},
      {LEVEL_STATE_UNLOCKED, 1, 1, false, false},
      {LEVEL_STATE_UNLOCKED, 2, 2, false, false},
      {LEVEL_STATE_UNLOCKED, 3, 3, false, false},
      {LEVEL_STATE_UNLOCKED, 4, 4, false, false},
      {LEVEL_STATE_COMPLETED_EASY, none, 2, false, false},
      {LEVEL_STATE_COMPLETED_EASY, 0, 2, false, false},
      {LEVEL_STATE_COMPLETED_EASY, 1, 2, false, true},
      {LEVEL_STATE_COMPLETED_EASY, 2, 2, false, false},
      {LEVEL_STATE_COMPLETED_EASY, 3, 3, false, false},
      {LEVEL_STATE_COMPLETED_EASY, 4, 4, false, false},
      {LEVEL_STATE_COMPLETED_MEDIUM, none, 3, false, false},
      {LEVEL_STATE_COMPLETED_MEDIUM, 0, 3, false, false},
      {LEVEL_STATE_COMPLETED_MEDIUM, 1, 3, false, false},
      {LEVEL_STATE_COMPLETED_MEDIUM, 2, 3, false, false},
      {LEVEL_STATE_COMPLETED_MEDIUM, 3, 3, false, false},
      {LEVEL_STATE_COMPLETED_MEDIUM, 4, 4, false, false},
      {LEVEL_STATE_COMPLETED_HARD, none, 4, false, false},
      {LEVEL_STATE_COMPLETED_HARD, 0, 4, false, false},
      {LEVEL_STATE_COMPLETED_HARD, 1, 4, false, false},
      {LEVEL_STATE_COMPLETED_HARD, 2, 4, false, false},
      {LEVEL_STATE_COMPLETED_HARD, 3, 4, false, false},
      {LEVEL_STATE_COMPLETED_HARD, 4, 4, false, false},
  };
  const GameState base = freshState();
  for (const Row& row : rows) {
    for (bool destroy : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "requested " << row.requested << ", current "
                                        << (row.current ? std::to_string(*row.current) : "none") << ", destroy "
                                        << destroy);
      GameState s = base;
      // This refers into the copy s, so the change made by the call below shows through n. Index 4
      // is the node the call names as 5.
      NodeProgress& n = s.worlds.at("cave").nodes[4];
      n.state = row.current;
      // Cleared beforehand, so a true afterwards can only come from the call; the table expects it
      // just for 0 going to 1.
      n.isNew = false;
      setAnyNodeGameState(s, "cave", 5, row.requested, destroy);
      EXPECT_EQ(n.state, row.stored);
      EXPECT_EQ(n.isNew, row.isNew);
      EXPECT_EQ(n.destroyMe, row.destroyMe && destroy);
    }
  }
}

TEST(GameState, NodeOutsideItsWorldChangesNothing) {
  const GameState base = freshState();
  // Comparing the encoded save covers every field the tree carries, so a stray change in another
  // node or world would show too.
  const std::string before = *encodeSaveFile(toTree(base));
  struct Case {
    const char* world;
    int node;
  };
  // One past the 18 nodes, zero and a negative number (nodes count from 1), and a world that
  // doesn't exist.
  for (const Case c : {Case{"forest", 19}, Case{"forest", 0}, Case{"forest", -1}, Case{"moon", 1}}) {
    GameState s = base;
    // A new capture for each case keeps a message from an earlier one from satisfying the check.
    eng::LogCapture log;
    setAnyNodeGameState(s, c.world, c.node, LEVEL_STATE_UNLOCKED, false);
    EXPECT_EQ(*encodeSaveFile(toTree(s)), before) << c.world << " " << c.node;
    EXPECT_TRUE(log.contains(state::texts::noSuchNode(c.world, c.node)));
  }
}

TEST(GameState, GotoWorldKeepsTheWolfOnTheCurrentWorld) {
  GameState s = freshState();
  s.wolfWorldNodeId = 7;
  // A new forest already has flyIn set, so it is cleared first to prove that gotoWorld sets it
  // even when the world doesn't change.
  s.worlds.at("forest").flyIn = false;
  gotoWorld(s, "forest");
  EXPECT_EQ(s.wolfWorldNodeId, 7);
  EXPECT_TRUE(s.worlds.at("forest").flyIn);
  gotoWorld(s, "city");
  // Moving to another world puts the wolf back on node 1, because node 7 belonged to the world he
  // left.
  EXPECT_EQ(s.wolfWorldNodeId, 1);
  EXPECT_EQ(s.currentWorld, "city");
  EXPECT_EQ(s.wolfWorldFile, "game-worlds/city.lua");
  EXPECT_TRUE(s.worlds.at("city").flyIn);
}

TEST(GameState, SystemMuteSetsTheMasterVolumeOnlyWithSound) {
  std::vector<double> volumes;
  GameStateStore store;
  // The recorder stands in for the audio service. It is set before InitGamestate, and the exact
  // list checked below shows that creating the state makes no volume call.
  store.services.setMasterVolume = [&](double v) { volumes.push_back(v); };
  InitGamestate(store, false);
  setSystemMute(store, true);
  EXPECT_EQ(store.gamestate->SOUND_MUTED, true);
  setSystemMute(store, false);
  EXPECT_EQ(volumes, (std::vector<double>{0, 1}));

  // At start the saved setting is applied, along with the per-run flags.
  store.gamestate->SOUND_MUTED = true;
  // Both flags are raised by hand so that startSession has something to clear.
  store.gamestate->FBpostThisSession = store.gamestate->remindedThisSession = true;
  startSession(store, "cave");
  EXPECT_EQ(volumes.back(), 0);
  EXPECT_FALSE(store.gamestate->FBpostThisSession);
  EXPECT_FALSE(store.gamestate->remindedThisSession);
  EXPECT_EQ(store.gamestate->currentWorld, "cave");

  // Without sound the call does nothing at all: no fourth volume is recorded, and the saved
  // setting stays muted although unmuting was asked for.
  store.services.soundEnabled = false;
  setSystemMute(store, false);
  EXPECT_EQ(volumes.size(), 3u);
  EXPECT_EQ(store.gamestate->SOUND_MUTED, true);
}

TEST(GameState, UnknownFieldsSurviveTheTree) {
  GameState s = freshState();
  auto tree = toTree(s);
  // Extra fields are planted at three depths: the top level, a world and a node. Each level has to
  // carry its own unknown fields through fromTree and toTree.
  tree.asTable().set(std::string("items"), lua::Value(5));
  edit(tree.field("worlds").field("forest")).set(std::string("futureFlag"), lua::Value("x"));
  edit(tree.field("worlds").field("forest").field("nodes").at(3)).set(std::string("stars"), lua::Value(3));
  // A known field of the wrong type is treated differently from an unknown one: it is logged with
  // the type found and the default is used.
  tree.asTable().set(std::string("coins"), lua::Value("not a number"));
  eng::LogCapture log;
  const GameState back = fromTree(tree);
  EXPECT_TRUE(log.contains(state::texts::fieldIgnored("coins", "string")));
  EXPECT_EQ(back.coins, 0);
  const auto again = toTree(back);
  EXPECT_EQ(again.field("items").asNumber(), 5);
  EXPECT_EQ(again.field("worlds").field("forest").field("futureFlag").asString(), "x");
  EXPECT_EQ(again.field("worlds").field("forest").field("nodes").at(3).field("stars").asNumber(), 3);
}

// The key chests' record: the ids found and the count, through the tree; a negative count reads 0.
TEST(GameState, FoundKeysSurviveTheTree) {
  GameState s = freshState();
  s.acquiredKeys = {3, 7};
  s.keys = 2;
  const GameState back = fromTree(toTree(s));
  EXPECT_EQ(back.acquiredKeys, (std::set<int>{3, 7}));
  EXPECT_EQ(back.keys, 2);
  auto tree = toTree(s);
  tree.asTable().set(std::string("keys"), lua::Value(-4));
  eng::LogCapture log;
  EXPECT_EQ(fromTree(tree).keys, 0);
}

// An older save, built with the serializer: what the upgrade fills in, keeps and lowers.
class UpgradeTest : public ::testing::Test {
 protected:
  // Must stay declared before store, which is built from it; members are initialised in the order
  // they are declared.
  TempDir dir;
  GameStateStore store = shelltest::storeIn(dir);

  // A failed ASSERT here leaves only this helper, not the test that called it, so the test would
  // run on without the save it expects.
  void writeSave(const lua::Value& tree) {
    auto bytes = encodeSaveFile(tree);
    ASSERT_TRUE(bytes);
    ASSERT_TRUE(eng::writeFileAtomic(*store.savePath(), *bytes));
  }

  // A save as an early version wrote it: no version, no tutorials or cheats, the forest only.
  static lua::Value oldSave() {
    // Starts from a complete current state and then takes away or changes what an early save would
    // have had differently, so the fixture follows the present layout.
    GameStateStore fresh;
    InitGamestate(fresh, false);
    GameState& s = *fresh.gamestate;
    s.coins = 321;
    s.wolfLevel = 2;
    s.totalScore.overall = 30000;
    auto& forest = s.worlds.at("forest");
    forest.isNew = false;
    forest.nodes[2].state = LEVEL_STATE_COMPLETED_HARD;  // three levels, stays three
    forest.nodes[5].price = 0;                           // the straw mansion was paid
    forest.nodes[5].state = LEVEL_STATE_COMPLETED_EASY;
    forest.nodes[0].level = LevelPaths{"a", "b", "c"};  // was three levels, now the tutorial
    forest.nodes[0].state = LEVEL_STATE_COMPLETED_HARD;
    forest.nodes[1].level = std::string("game-levels/old-single.lua");  // was one, now three
    forest.nodes[1].state = LEVEL_STATE_COMPLETED_EASY;
    // Neither state nor price: the upgrade has to fill these in, as locked and 0.
    forest.nodes[7].state.reset();
    forest.nodes[7].price.reset();
    forest.nodes.resize(20);  // nodes beyond the definition stay
    forest.nodes[19].highScore = 99;
    auto tree = toTree(s);
    auto& t = tree.asTable();
    // Setting an empty value removes the field. This has to happen on the tree, since toTree
    // writes the state's own fields. Of these, wolfLevel is put back just below.
    for (const char* gone : {"version", "tutorials", "usedCheats", "apsalarFlags", "coinboost", "wolfLevel"})
      t.set(std::string(gone), lua::Value());
    t.set(std::string("wolfLevel"), lua::Value(2));
    t.set(std::string("items"), lua::Value("dormant"));
    edit(tree.field("worlds")).set(std::string("cave"), lua::Value());
    edit(tree.field("worlds")).set(std::string("city"), lua::Value());
    // Leaves the list of costumes present but empty, so the upgrade must add "normal" itself.
    edit(tree.field("boughtCostumes")).hash.clear();
    return tree;
  }
};

TEST_F(UpgradeTest, OlderSaveIsBroughtUpToTheCurrentLayout) {
  writeSave(oldSave());
  eng::LogCapture log;
  startGameState(store, false);
  EXPECT_TRUE(log.contains(state::texts::kUpdating));
  const GameState& s = *store.gamestate;
  EXPECT_EQ(s.version, CURRENT_GAMESTATE_VERSION);
  EXPECT_EQ(s.coins, 321);
  // The saved level was 2; the upgrade works it out again from the 30000 overall experience and
  // raises it.
  EXPECT_EQ(s.wolfLevel, 4);
  EXPECT_TRUE(s.coinboost);
  EXPECT_TRUE(s.boughtCostumes.count("normal"));
  const auto& forest = s.worlds.at("forest");
  EXPECT_FALSE(forest.isNew);
  EXPECT_FALSE(forest.isLocked);
  // The node was completed as hard when it had three levels. Now it has one, so its state is
  // lowered to easy, while node 3, which still has three, keeps hard.
  EXPECT_EQ(forest.nodes[0].state, LEVEL_STATE_COMPLETED_EASY);
  EXPECT_EQ(std::get<std::string>(*forest.nodes[0].level), "game-levels/new-forest-new-tutorial.lua");
  EXPECT_EQ(forest.nodes[1].state, LEVEL_STATE_COMPLETED_EASY);
  EXPECT_EQ(std::get<LevelPaths>(*forest.nodes[1].level).easy, "game-levels/new-forest-2-easy.lua");
  EXPECT_EQ(forest.nodes[2].state, LEVEL_STATE_COMPLETED_HARD);
  // The price already paid off stays 0 and is not set back to the definition's 100.
  EXPECT_EQ(forest.nodes[5].price, 0);
  EXPECT_EQ(forest.nodes[7].state, LEVEL_STATE_LOCKED);
  EXPECT_EQ(forest.nodes[7].price, 0);
  ASSERT_EQ(forest.nodes.size(), 20u);
  EXPECT_EQ(forest.nodes[19].highScore, 99);
  for (const char* name : {"cave", "city"}) {
    const auto& w = s.worlds.at(name);
    EXPECT_TRUE(w.isLocked && w.isNew) << name;
    ASSERT_EQ(w.nodes.size(), 18u);
    EXPECT_EQ(w.nodes[0].state, LEVEL_STATE_UNLOCKED);
    EXPECT_TRUE(w.nodes[0].isNew);
    EXPECT_EQ(w.nodes[17].price, 750);
  }
  EXPECT_EQ(toTree(s).field("items").asString(), "dormant");
}

TEST_F(UpgradeTest, VersionIsComparedAsANumber) {
  struct Case {
    double version;
    bool upgraded;
  };
  // The values separate a numeric comparison from others: as text, 10 would sort before 2.13, and
  // read part by part, 2.5 would be older and 2.129 newer than 2.13.
  for (const Case c : {Case{2.1, true}, Case{2.129, true}, Case{2.13, false}, Case{2.5, false}, Case{10, false}}) {
    auto tree = oldSave();
    tree.asTable().set(std::string("version"), lua::Value(c.version));
    writeSave(tree);
    // The store is shared by all cases, so the previous state is dropped to make the next start
    // read the file just written.
    store.gamestate.reset();
    startGameState(store, false);
    // The fixture has no cave, so finding one shows that the upgrade ran; a save that is not
    // upgraded also keeps its own version number.
    EXPECT_EQ(store.gamestate->worlds.count("cave") == 1, c.upgraded) << c.version;
    EXPECT_EQ(*store.gamestate->version, c.upgraded ? CURRENT_GAMESTATE_VERSION : c.version) << c.version;
  }
  // Lower experience keeps the saved level.
  auto tree = oldSave();
  // The fixture has no version, so the upgrade does run; 4999 is too little for a level above 2,
  // and the result must not fall below the saved one.
  edit(tree.field("totalScore")).set(std::string("overall"), lua::Value(4999));
  writeSave(tree);
  store.gamestate.reset();
  startGameState(store, false);
  EXPECT_EQ(store.gamestate->wolfLevel, 2);
}

}  // namespace

namespace {
// The experience rebuilt from the best scores: per world, a node without a best counting 0, and
// their total as overall; what totalScore held before is replaced.
TEST(GameState, CalculateOverallScoreSumsTheBestScoresPerWorld) {
  GameState s;
  // Old totals that are not 0, so adding to them instead of starting over would give wrong sums.
  s.totalScore = {999, 1, 2, 3};
  auto node = [](std::optional<double> best) {
    NodeProgress n;
    n.highScore = best;
    return n;
  };
  // Forest gives 1000 + 0 + 2500 = 3500, cave 0 and city 40, which makes 3540 overall.
  s.worlds["forest"].nodes = {node(1000), node(std::nullopt), node(2500)};
  s.worlds["cave"].nodes = {node(std::nullopt)};
  s.worlds["city"].nodes = {node(40)};
  calculateOverallScore(s);
  EXPECT_EQ(s.totalScore.forest, 3500);
  EXPECT_EQ(s.totalScore.cave, 0);
  EXPECT_EQ(s.totalScore.city, 40);
  EXPECT_EQ(s.totalScore.overall, 3540);
}
}  // namespace
