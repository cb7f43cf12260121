// Saves the game must never lose: numbers that are not finite, values outside their field's
// range, lists longer than one SETLIST block range and unknown fields nested too deeply are
// repaired or dropped at load, and what the game writes back reads again as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/io/base64.hpp"
#include "engine/io/deflate.hpp"
#include "engine/log.hpp"
#include "lua/data_chunk_writer.hpp"
#include "shell/game_state_store.hpp"
#include "shell/save_file.hpp"
#include "shell/state_texts.hpp"
#include "shell_test_support.hpp"

namespace {

using namespace game;
using lua::Table;
using lua::Value;
using shelltest::TempDir;

constexpr double kMarker = 7777.125;  // stands for the number patched into the compiled chunk

// Sets t[path[0]][path[1]]... = v, making the tables on the way.
void setPath(Value& root, const std::vector<Table::Key>& path, Value v) {
  Table* t = &root.asTable();
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    Value next = [&] {
      if (const auto* s = std::get_if<std::string>(&path[i])) return t->get(*s);
      return t->get(std::get<double>(path[i]));
    }();
    if (!next.isTable()) {
      next = Value(Table::make());
      t->set(path[i], next);
    }
    t = &next.asTable();
  }
  t->set(path.back(), std::move(v));
}

// A save file of the tree, with every kMarker constant of the compiled chunk replaced by x: the
// writer refuses NaN, so a save holding one is made the way a damaged or edited file would be.
std::string saveWith(const Value& tree, double x) {
  auto chunk = lua::compileChunk(*lua::dataChunkSource(tree));
  EXPECT_TRUE(chunk);
  char marker[8], patch[8];
  std::memcpy(marker, &kMarker, 8);
  std::memcpy(patch, &x, 8);
  int patched = 0;
  for (std::size_t at = chunk->find(std::string(marker, 8)); at != std::string::npos;
       at = chunk->find(std::string(marker, 8), at + 8)) {
    chunk->replace(at, 8, patch, 8);
    ++patched;
  }
  EXPECT_GE(patched, 1);
  return eng::deflateBytes(eng::base64Encode(*chunk), 9);
}

class SaveRepairTest : public ::testing::Test {
 protected:
  TempDir dir;

  // The tree of a new state with 55 coins, as the game saves it.
  Value baseTree() {
    GameStateStore fresh = shelltest::storeIn(dir);
    startGameState(fresh, false);
    fresh.gamestate->coins = 55;
    return toTree(*fresh.gamestate);
  }
  std::string savePath() { return *shelltest::storeIn(dir).savePath(); }
  GameStateStore start() {
    GameStateStore s = shelltest::storeIn(dir);
    startGameState(s, false);
    return s;
  }
  bool anyLine(const eng::LogCapture& log, const std::string& prefix) {
    for (const auto& line : log.lines())
      if (line.rfind(prefix, 0) == 0) return true;
    return false;
  }
};

TEST_F(SaveRepairTest, NumbersThatAreNotFiniteNeverStopALaterSave) {
  struct Case {
    const char* what;
    std::vector<Table::Key> path;
  };
  const std::vector<Case> cases = {
      {"version", {"version"}},
      {"coins", {"coins"}},
      {"a node's price", {"worlds", "forest", "nodes", 1.0, "price"}},
      {"a node's best score", {"worlds", "forest", "nodes", 2.0, "highScore"}},
      {"an unknown field", {"futureField"}},
      {"an unknown nested field", {"futureRecord", "inner", "deeper"}},
      {"an unknown node field", {"worlds", "cave", "nodes", 3.0, "futureNodeField"}},
      {"an unknown world field", {"worlds", "city", "futureWorldField"}},
      {"powerups", {"powerups", "fire"}},
      {"an entry of a list", {"futureList", 3.0}},
      {"levelsToAskForName", {"levelsToAskForName"}},
      {"the spins", {"boughtItems", "spins"}},
  };
  const double inf = std::numeric_limits<double>::infinity();
  for (const double bad : {std::nan(""), inf, -inf}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " = " + std::to_string(bad));
      Value tree = baseTree();
      setPath(tree, {"futureList"}, Value(Table::make()));
      for (double i = 1; i <= 5; ++i) setPath(tree, {"futureList", i}, Value(i));
      setPath(tree, c.path, Value(kMarker));
      ASSERT_TRUE(eng::writeFileAtomic(savePath(), saveWith(tree, bad)));

      GameStateStore s = start();
      ASSERT_TRUE(s.gamestate);
      EXPECT_EQ(s.gamestate->coins, c.path[0] == Table::Key("coins") ? 0 : 55);
      EXPECT_FALSE(eng::fileExists(savePath() + ".bad"));
      eng::LogCapture log;
      s.gamestate->coins = 56;
      saveGame(s);
      EXPECT_FALSE(anyLine(log, state::texts::saveFailed(""))) << log.lines().back();
      GameStateStore again = start();
      EXPECT_EQ(again.gamestate->coins, 56);
    }
  }
  // A key that is not finite goes with its entry.
  Value tree = baseTree();
  setPath(tree, {"futureSet", kMarker}, Value(true));
  setPath(tree, {"futureSet", 2.0}, Value(true));
  ASSERT_TRUE(eng::writeFileAtomic(savePath(), saveWith(tree, inf)));
  GameStateStore s = start();
  eng::LogCapture log;
  saveGame(s);
  EXPECT_FALSE(anyLine(log, state::texts::saveFailed("")));
  const Value kept = toTree(*start().gamestate).field("futureSet");
  ASSERT_TRUE(kept.isTable());
  EXPECT_EQ(kept.asTable().size(), 1u);
}

TEST_F(SaveRepairTest, ValuesOutsideTheirRangeAreHeldToItAndWrittenBackClean) {
  struct Case {
    std::vector<Table::Key> path;
    double saved;
  };
  const std::vector<Case> cases = {
      {{"worlds", "forest", "nodes", 3.0, "state"}, 9999},
      {{"worlds", "forest", "nodes", 4.0, "state"}, -5},
      {{"worlds", "forest", "nodes", 6.0, "price"}, -100},
      {{"worlds", "cave", "nodes", 2.0, "highScore"}, -20},
      {{"worlds", "cave", "startNodeId"}, 99},
      {{"resumesTilNextAd"}, -241},
      {{"wolfWorldNodeId"}, 500},
  };
  Value tree = baseTree();
  for (const auto& c : cases) setPath(tree, c.path, Value(c.saved));
  setPath(tree, {"futureField"}, Value(3.0));
  ASSERT_TRUE(eng::writeFileAtomic(savePath(), *encodeSaveFile(tree)));

  GameStateStore s = start();
  ASSERT_TRUE(s.gamestate);
  GameState& g = *s.gamestate;
  EXPECT_EQ(g.worlds.at("forest").nodes[2].state, LEVEL_STATE_COMPLETED_HARD);
  EXPECT_EQ(g.worlds.at("forest").nodes[3].state, LEVEL_STATE_LOCKED);
  EXPECT_EQ(g.worlds.at("forest").nodes[5].price, 0);
  EXPECT_EQ(g.worlds.at("cave").nodes[1].highScore, 0);
  EXPECT_EQ(g.worlds.at("cave").startNodeId, 18);
  EXPECT_EQ(g.resumesTilNextAd, 0);
  EXPECT_EQ(g.wolfWorldNodeId, 1);
  EXPECT_EQ(g.coins, 55);

  // A counter too high for its field is held at its top.
  setPath(tree, {"resumesTilNextAd"}, Value(1e12));
  ASSERT_TRUE(eng::writeFileAtomic(savePath(), *encodeSaveFile(tree)));
  EXPECT_EQ(start().gamestate->resumesTilNextAd, kResumeAdPauseFrames);

  // What the game writes back, the next start reads without a repair.
  saveGame(s);
  eng::LogCapture log;
  GameStateStore again = start();
  EXPECT_FALSE(anyLine(log, "game state field"));
  EXPECT_EQ(again.gamestate->worlds.at("forest").nodes[2].state, LEVEL_STATE_COMPLETED_HARD);
}

// Lists longer than 511 blocks of 50 entries compile with the block number in an extra code word.
TEST_F(SaveRepairTest, LongListsAreWrittenSoTheNextStartReadsThem) {
  GameStateStore s = start();
  GameState& g = *s.gamestate;
  for (int i = 1; i <= 30000; ++i) g.acquiredKeys.insert(i);
  for (int i = 1; i <= 26000; ++i) g.usedPowerups.insert(i);
  g.extra = Table::make();
  auto list = Table::make();
  for (int i = 1; i <= 30000; ++i) list->array.push_back(Value("entry " + std::to_string(i)));
  g.extra->set(Table::Key("futureList"), Value(list));
  eng::LogCapture log;
  saveGame(s);
  EXPECT_FALSE(anyLine(log, state::texts::saveFailed("")));

  GameStateStore again = start();
  EXPECT_FALSE(eng::fileExists(savePath() + ".bad"));
  ASSERT_TRUE(again.gamestate);
  EXPECT_EQ(again.gamestate->acquiredKeys, g.acquiredKeys);
  EXPECT_EQ(again.gamestate->usedPowerups, g.usedPowerups);
  const Value back = toTree(*again.gamestate).field("futureList");
  ASSERT_TRUE(back.isTable());
  ASSERT_EQ(back.asTable().array.size(), 30000u);
  EXPECT_EQ(back.asTable().array[29999].asString(), "entry 30000");
}

TEST_F(SaveRepairTest, AnUnknownFieldNestedTooDeeplyIsDroppedAndTheSaveKept) {
  // The writer refuses such a tree, so the text of a real save gets the deep fields by hand: 40
  // levels under the root, and 34 under a node (whose own fields are kept).
  Value tree = baseTree();
  setPath(tree, {"futureDeep"}, Value(4242.0));
  setPath(tree, {"worlds", "forest", "nodes", 2.0, "futureNodeDeep"}, Value(4243.0));
  setPath(tree, {"worlds", "forest", "nodes", 2.0, "state"}, Value(4.0));
  auto nested = [](int levels) {
    std::string t = "1";
    for (int i = 0; i < levels; ++i) t = "{d = " + t + "}";
    return t;
  };
  std::string text = *lua::dataChunkSource(tree);
  for (auto [from, to] : {std::pair{std::string("futureDeep=4242"), "futureDeep=" + nested(40)},
                          std::pair{std::string("futureNodeDeep=4243"), "futureNodeDeep=" + nested(34)}}) {
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, from.size(), to);
  }
  auto chunk = lua::compileChunk(text);
  ASSERT_TRUE(chunk);
  ASSERT_TRUE(eng::writeFileAtomic(savePath(), eng::deflateBytes(eng::base64Encode(*chunk), 9)));

  eng::LogCapture log;
  GameStateStore s = start();
  ASSERT_TRUE(s.gamestate);
  EXPECT_FALSE(eng::fileExists(savePath() + ".bad"));
  EXPECT_EQ(s.gamestate->coins, 55);
  EXPECT_EQ(s.gamestate->worlds.at("forest").nodes[1].state, LEVEL_STATE_COMPLETED_HARD);
  EXPECT_TRUE(log.contains(state::texts::tooDeepDropped(2)));
  log.clear();
  saveGame(s);
  EXPECT_FALSE(anyLine(log, state::texts::saveFailed("")));
  GameStateStore again = start();
  EXPECT_EQ(again.gamestate->coins, 55);
  EXPECT_FALSE(log.contains(state::texts::tooDeepDropped(1)));
}

}  // namespace
