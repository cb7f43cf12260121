// Hostile saves that ask for far more memory than their size: the reader's one budget refuses
// them, the start moves the file aside and begins a new state.
#include <gtest/gtest.h>

#include "engine/io/base64.hpp"
#include "engine/io/deflate.hpp"
#include "engine/log.hpp"
#include "lua/data_chunk_reader.hpp"
#include "shell/game_state_store.hpp"
#include "shell/save_file.hpp"
#include "shell/state_texts.hpp"
#include "shell_test_support.hpp"

namespace {

using namespace shelltest;

// One 6 MiB string constant used as a key in 2,000 tables: a few kilobytes once deflated, about
// 12 GB if every key were copied without counting.
std::string keyBombChunk() {
  std::vector<std::uint32_t> code = {iABC(NEWTABLE, 0, 0, 0)};
  for (int i = 0; i < 2000; ++i) {
    code.push_back(iABC(NEWTABLE, 1, 0, 0));
    code.push_back(iABC(SETTABLE, 1, K + 0, K + 1));
  }
  code.push_back(iABC(RETURN, 0, 2, 0));
  return assemble({code, {kstr(std::string(6u << 20, 'k')), knum(1)}, 2});
}

std::string asSaveFile(const std::string& chunk) { return eng::deflateBytes(eng::base64Encode(chunk), 9); }

TEST(SaveBudget, KeysCountAgainstTheChunksBudget) {
  std::string error;
  EXPECT_FALSE(lua::readDataChunk(keyBombChunk(), &error));
  EXPECT_NE(error.find("more than a save can hold"), std::string::npos) << error;

  // Many small tables also run into the budget: tables and entries cost their bookkeeping.
  std::vector<std::uint32_t> code = {iABC(NEWTABLE, 0, 0, 0)};
  for (int i = 0; i < 50; ++i) code.push_back(iABC(NEWTABLE, 1, 0, 0));
  code.push_back(iABC(RETURN, 0, 2, 0));
  const std::string tables = assemble({code, {}, 2});
  lua::DataChunkLimits few;
  few.maxTables = 10;
  EXPECT_FALSE(lua::readDataChunk(tables, &error, few));
  EXPECT_NE(error.find("too many tables"), std::string::npos) << error;
  EXPECT_TRUE(lua::readDataChunk(tables));
}

TEST(SaveBudget, HostileSaveIsMovedAsideAndTheGameStarts) {
  TempDir dir;
  const std::string bytes = asSaveFile(keyBombChunk());
  EXPECT_LT(bytes.size(), 64u << 10);
  game::GameStateStore store = storeIn(dir);
  const std::string path = *store.savePath();
  ASSERT_TRUE(eng::writeFileAtomic(path, bytes));

  eng::LogCapture log;
  game::startGameState(store, false);
  ASSERT_TRUE(store.gamestate);
  EXPECT_EQ(store.gamestate->coins, 0);
  EXPECT_FALSE(eng::fileExists(path));
  EXPECT_EQ(eng::readFile(path + ".bad"), bytes);  // the player's file is kept, byte for byte
  EXPECT_TRUE(log.contains(game::state::texts::saveMovedAside(path + ".bad")));

  // The next start meets no bad file, and a save writes a fresh one beside the kept copy.
  game::GameStateStore again = storeIn(dir);
  eng::LogCapture quiet;
  game::startGameState(again, false);
  for (const auto& line : quiet.lines()) EXPECT_EQ(line.find("ignored"), std::string::npos) << line;
  game::saveGame(again);
  EXPECT_TRUE(eng::fileExists(path));
  EXPECT_EQ(eng::readFile(path + ".bad"), bytes);
}

}  // namespace
