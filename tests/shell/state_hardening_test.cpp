// The game state against saves and world files it cannot trust: world paths of a save, world
// files that fail on a first start, and the bounded list of credited coin gifts.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/io/base64.hpp"
#include "engine/io/deflate.hpp"
#include "engine/log.hpp"
#include "shell/game_state_store.hpp"
#include "shell/save_file.hpp"
#include "shell/state_texts.hpp"
#include "shell_test_support.hpp"

namespace {

using namespace game;
using shelltest::TempDir;

// A save file made the way a player's tools would make one: the source compiled by stock luac5.1,
// base64-encoded and deflated.
std::string stockSave(const TempDir& dir, const std::string& source) {
  const std::string src = dir.file("crafted.lua"), out = dir.file("crafted.luac");
  eng::writeFileAtomic(src, source);
  const std::string cmd = "luac5.1 -o '" + out + "' '" + src + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  return eng::deflateBytes(eng::base64Encode(eng::readFile(out).value_or("")), 9);
}

TEST(StateHardening, SavedWorldPathsMustBeTheGamesOwnWorldFiles) {
  TempDir dir;
  GameStateStore first = shelltest::storeIn(dir);
  startGameState(first, false);
  first.gamestate->coins = 77;
  saveGame(first);
  // The save, rewritten by hand: the forest's file and the current world point elsewhere.
  const std::string savePath = *first.savePath();
  // Plain table constructors only, as a save holds.
  auto world = [](const std::string& file, bool locked) {
    std::string nodes;
    for (int i = 1; i <= 18; ++i) nodes += std::string("{state = ") + (i == 1 ? "1" : "0") + ", price = 0}, ";
    return "{file = \"" + file + "\", nodes = {" + nodes +
           "}, startNodeId = 1, isNew = false, isLocked = " + (locked ? "true" : "false") + "}";
  };
  ASSERT_TRUE(eng::writeFileAtomic(
      savePath, stockSave(dir,
                          "return {version = 2.13, coins = 77, wolfWorldFile = \"resources/evil.lua\", "
                          "wolfWorldNodeId = 9, currentWorld = \"forest\", worlds = {forest = " +
                              world("resources/evil.lua", false) + ", cave = " + world("game-worlds/cave.lua", true) +
                              ", city = " + world("game-worlds/city.lua", true) + "}}")));
  GameStateStore s = shelltest::storeIn(dir);
  eng::LogCapture log;
  startGameState(s, false);
  ASSERT_TRUE(s.gamestate);
  EXPECT_EQ(s.gamestate->coins, 77);  // the rest of the save is kept
  EXPECT_EQ(s.gamestate->wolfWorldFile, "game-worlds/forest.lua");
  EXPECT_EQ(s.gamestate->wolfWorldNodeId, 1);
  EXPECT_EQ(s.gamestate->worlds.at("forest").file, "game-worlds/forest.lua");
  EXPECT_TRUE(log.contains(state::texts::badWorldFile("forest", "resources/evil.lua")));

  // gotoWorld follows only a world file of the game.
  s.gamestate->worlds.at("cave").file = "/etc/passwd";
  gotoWorld(*s.gamestate, "cave");
  EXPECT_EQ(s.gamestate->wolfWorldFile, "game-worlds/forest.lua");
  EXPECT_EQ(s.gamestate->currentWorld, "forest");
}

// A save edited by hand: counts that are negative read as 0, counts that are no number (or not
// finite) read as their defaults; the rest of the save is kept.
TEST(StateHardening, NegativeOrNonNumericCountsAreRepairedOnRead) {
  TempDir dir;
  GameStateStore first = shelltest::storeIn(dir);
  startGameState(first, false);
  saveGame(first);
  std::string nodes;
  for (int i = 1; i <= 18; ++i) nodes += std::string("{state = ") + (i == 1 ? "1" : "0") + ", price = 0}, ";
  auto world = [&](const std::string& file, bool locked) {
    return "{file = \"" + file + "\", nodes = {" + nodes +
           "}, startNodeId = 1, isNew = false, isLocked = " + (locked ? "true" : "false") + "}";
  };
  ASSERT_TRUE(eng::writeFileAtomic(
      *first.savePath(),
      stockSave(dir,
                "return {version = 2.13, coins = -40, xpboost = 1e999, wolfLevel = -2, "
                "boughtItems = {spins = -3, dots = true}, "
                "totalScore = {overall = -100, forest = \"lots\", cave = 250, city = -1}, "
                "resumesTilNextAd = \"soon\", nextTicker = -7, levelsToAskForName = -3, "
                "wolfWorldFile = \"game-worlds/forest.lua\", wolfWorldNodeId = 1, currentWorld = \"forest\", "
                "worlds = {forest = " +
                    world("game-worlds/forest.lua", false) + ", cave = " + world("game-worlds/cave.lua", true) +
                    ", city = " + world("game-worlds/city.lua", true) + "}}")));
  GameStateStore s = shelltest::storeIn(dir);
  eng::LogCapture log;
  startGameState(s, false);
  ASSERT_TRUE(s.gamestate);
  const GameState& g = *s.gamestate;
  EXPECT_EQ(g.coins, 0);
  EXPECT_FALSE(g.xpboost);  // not a finite number: not owned
  EXPECT_EQ(g.wolfLevel, 1);
  EXPECT_EQ(g.boughtItems.spins, 0);
  EXPECT_EQ(g.totalScore.overall, 0);
  EXPECT_EQ(g.totalScore.forest, 0);
  EXPECT_EQ(g.totalScore.cave, 250);
  EXPECT_EQ(g.totalScore.city, 0);
  EXPECT_FALSE(g.resumesTilNextAd);
  EXPECT_EQ(g.nextTicker, 0);
  // The nickname countdown goes below zero by design and is kept.
  EXPECT_EQ(g.levelsToAskForName, -3);
  EXPECT_TRUE(log.contains(state::texts::fieldRepaired("coins", -40, 0)));
  EXPECT_TRUE(log.contains(state::texts::fieldRepaired("boughtItems.spins", -3, 0)));

  // What was read is written back repaired.
  saveGame(s);
  GameStateStore again = shelltest::storeIn(dir);
  startGameState(again, false);
  EXPECT_EQ(again.gamestate->coins, 0);
  EXPECT_EQ(again.gamestate->totalScore.overall, 0);
}

TEST(StateHardening, AFirstStartWhoseWorldFileFailsWritesNoSave) {
  TempDir dir;
  GameStateStore s = shelltest::storeIn(dir);
  s.services.worldDefinitions = [](const std::string& file) -> std::optional<WorldDefinition> {
    if (file == "game-worlds/cave.lua") return std::nullopt;
    return builtInWorldDefinition(file);
  };
  try {
    startGameState(s, false);
    ADD_FAILURE() << "a first start without its cave must stop";
  } catch (const GameStateError& e) {
    EXPECT_EQ(std::string(e.what()), state::texts::newStateWithoutWorld("game-worlds/cave.lua"));
  }
  EXPECT_FALSE(s.gamestate);
  saveGame(s);
  EXPECT_FALSE(eng::fileExists(*s.savePath()));
}

TEST(StateHardening, CreditedGiftsSurviveAResetAndStayBounded) {
  TempDir dir;
  GameStateStore s = shelltest::storeIn(dir);
  startGameState(s, false);
  const double now = 2'000'000'000;
  const double day = 24 * 60 * 60;
  // 400 gifts 40 days ago, 300 over the last 10 days.
  for (int i = 0; i < 400; ++i)
    s.gamestate->creditedGifts.add(GiftId::ofText("old-" + std::to_string(i)), now - 40 * day + i);
  for (int i = 0; i < 300; ++i)
    s.gamestate->creditedGifts.add(GiftId::ofText("new-" + std::to_string(i)), now - 10 * day + i);
  // The newest 500 are kept: every recent one and the 200 youngest of the old ones.
  EXPECT_EQ(s.gamestate->creditedGifts.size(), 500u);
  EXPECT_FALSE(s.gamestate->creditedGifts.contains(GiftId::ofText("old-199")));
  EXPECT_TRUE(s.gamestate->creditedGifts.contains(GiftId::ofText("old-200")));
  // Within 30 days, more than 500 are kept.
  for (int i = 0; i < 300; ++i) s.gamestate->creditedGifts.add(GiftId::ofText("late-" + std::to_string(i)), now + i);
  EXPECT_EQ(s.gamestate->creditedGifts.size(), 600u);
  EXPECT_FALSE(s.gamestate->creditedGifts.contains(GiftId::ofText("old-399")));
  EXPECT_TRUE(s.gamestate->creditedGifts.contains(GiftId::ofText("new-0")));

  InitGamestate(s, true);
  EXPECT_EQ(s.gamestate->creditedGifts.size(), 600u);
  saveGame(s);
  GameStateStore again = shelltest::storeIn(dir);
  startGameState(again, false);
  EXPECT_EQ(again.gamestate->creditedGifts.times(), s.gamestate->creditedGifts.times());
}

TEST(StateHardening, CreditedGiftsOfAnOlderSaveReadAsTheOldest) {
  const GameState blank;
  lua::Value tree = toTree(blank);
  auto gifts = lua::Table::make();
  gifts->set(std::string("g1"), lua::Value(true));
  gifts->set(std::string("g2"), lua::Value(123.0));
  tree.asTable().set(std::string("creditedGifts"), lua::Value(gifts));
  const GameState s = fromTree(tree);
  EXPECT_EQ(s.creditedGifts.times(),
            (std::map<GiftId, double>{{GiftId::ofText("g1"), 0}, {GiftId::ofText("g2"), 123}}));
}

// The gifts 7 and "7" are two gifts, in memory and in the save.
TEST(StateHardening, NumberAndTextGiftIdsStayApartThroughTheSave) {
  TempDir dir;
  GameStateStore s = shelltest::storeIn(dir);
  startGameState(s, false);
  s.gamestate->creditedGifts.add(GiftId::ofNumber(7), 100);
  EXPECT_FALSE(s.gamestate->creditedGifts.contains(GiftId::ofText("7")));
  s.gamestate->creditedGifts.add(GiftId::ofText("7"), 200);
  s.gamestate->creditedGifts.add(GiftId::ofNumber(-9007199254740992), 300);
  ASSERT_TRUE(saveGame(s));
  GameStateStore again = shelltest::storeIn(dir);
  startGameState(again, false);
  EXPECT_EQ(again.gamestate->creditedGifts.times(),
            (std::map<GiftId, double>{
                {GiftId::ofNumber(7), 100}, {GiftId::ofText("7"), 200}, {GiftId::ofNumber(-9007199254740992), 300}}));
}

}  // namespace
