// The save file on disk: what stock Lua 5.1 makes of it, exact round trips, hostile files, saves
// cut short by a kill, the protected social-network token, and the start sequence around it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "engine/io/base64.hpp"
#include "engine/io/deflate.hpp"
#include "engine/log.hpp"
#include "shell/game_state_store.hpp"
#include "shell/save_file.hpp"
#include "shell/state_texts.hpp"
#include "shell_test_support.hpp"

namespace {

using namespace game;
using shelltest::runStockLua;
using shelltest::TempDir;

// Checks, in stock Lua 5.1 with an empty environment, that a chunk returns the new-state table.
const char* kNewStateCheck = R"(
local f = assert(loadfile(arg[1]))
setfenv(f, {})
local ok, t = pcall(f)
local function check(c, what) if not c then print("FAIL " .. what) os.exit(1) end end
check(ok and type(t) == "table", "returns a table: " .. tostring(t))
check(t.version == 2.13, "version")
check(t.coins == 0, "coins")
check(t.costume == "normal" and t.trail == "dots", "costume and trail")
check(t.boughtCostumes.normal == true and t.boughtItems.dots == true and t.boughtItems.spins == 0, "owned")
check(t.wolfLevel == 1 and t.coinboost == true, "wolf")
check(t.currentWorld == "forest" and t.wolfWorldFile == "game-worlds/forest.lua" and t.wolfWorldNodeId == 1, "current")
check(t.facebookToken == nil, "no token")
for _, name in ipairs({"forest", "cave", "city"}) do
  local w = t.worlds[name]
  check(w and #w.nodes == 18, name .. " has 18 nodes")
  check(w.isLocked == (name ~= "forest") and w.isNew == true and w.startNodeId == 1, name .. " flags")
  check(w.nodes[1].state == 1 and w.nodes[1].isNew == true, name .. " node 1 open and new")
  for i = 2, 18 do check(w.nodes[i].state == 0 and not w.nodes[i].isNew, name .. " node " .. i .. " locked") end
end
check(t.worlds.forest.flyIn == true, "forest flies in")
check(t.worlds.forest.nodes[6].price == 100, "mansion price")
check(t.worlds.cave.nodes[2].level.medium == "game-levels/new-cave-2-med.lua", "level paths")
print("OK")
)";

std::string readBytes(const std::string& path) { return eng::readFile(path).value_or(""); }

// The precompiled chunk inside a save file, written out for stock Lua.
std::string chunkFileOf(const TempDir& dir, const std::string& savePath) {
  // EXPECT is used here because gtest's ASSERT macros return without a value, which a function
  // returning a string does not allow. After a failure an empty file is written; stock Lua loads
  // that as a chunk returning nothing, so the checks in the script fail as well.
  auto chunk = saveFileChunk(readBytes(savePath));
  EXPECT_TRUE(chunk);
  const std::string path = dir.file("chunk.luac");
  eng::writeFileAtomic(path, chunk.value_or(""));
  return path;
}

// Every test gets its own fixture and so its own folder. A second store made with storeIn(dir)
// looks at the same files, which is how the tests play a restart of the game.
class SaveGameTest : public ::testing::Test {
 protected:
  // Must stay declared before store: members are initialised in this order, and store is built
  // from dir.
  TempDir dir;
  GameStateStore store = shelltest::storeIn(dir);

  std::string savePath() const { return *store.savePath(); }
  // The bytes a new state should have on disk, made without touching the disk. CAN_SHOW_PUSH is
  // set to false because a state that went through startGameState has it false; otherwise the byte
  // comparisons would differ in that field.
  std::string newStateBytes() {
    GameStateStore fresh;
    InitGamestate(fresh, false);
    fresh.gamestate->CAN_SHOW_PUSH = false;
    return *encodeSaveFile(toTree(*fresh.gamestate));
  }
};

TEST_F(SaveGameTest, FirstSaveIsACompiledChunkThatStockLuaReadsAsTheNewState) {
  eng::LogCapture log;
  startGameState(store, false);
  saveGame(store);
  EXPECT_TRUE(log.contains(state::texts::kLoading));
  EXPECT_TRUE(log.contains(state::texts::kSaving));

  const std::string bytes = readBytes(savePath());
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x78) << "a zlib stream";
  auto text = eng::inflateBytes(bytes, 1 << 24);
  ASSERT_TRUE(text);
  auto chunk = eng::base64Decode(*text);
  ASSERT_TRUE(chunk);
  // The header of a Lua binary chunk: escape, "Lua", then the version byte 0x51 for 5.1.
  EXPECT_EQ(chunk->substr(0, 5), "\x1bLua\x51");
  EXPECT_EQ(runStockLua(dir, kNewStateCheck, chunkFileOf(dir, savePath())), "OK\n");
  // Holds only while encoding is deterministic: two new states built separately must give the same
  // bytes, with table fields in the same order. The round-trip and hostile-save tests rely on this
  // too.
  EXPECT_EQ(bytes, newStateBytes());
}

TEST_F(SaveGameTest, RichStateRoundTripsThroughTheFile) {
  // Quote, backslash, newline, zero byte, long-bracket marks and bytes that are not valid UTF-8
  // are what a text form of Lua strings could mangle. The length is passed on the next line
  // because a plain char pointer would stop at the zero byte and keep 7 of the 19 bytes.
  static const char kRaw[] = "a\"b\\c\nd\0e]]f[[g\x80\xc3\xa9\xff";
  const std::string awkward(kRaw, sizeof kRaw - 1);
  startGameState(store, false);
  GameState& s = *store.gamestate;
  s.currentPlayerName = awkward;
  s.event = "]]";
  s.coins = 123456;
  s.xpboost = 10000;
  s.totalScore.overall = 2.13;
  s.tutorials = {1, 3, 11};
  s.usedPowerups = {2, 9};
  s.usedCheats = {"anvil", "death"};
  s.worlds.at("forest").nodes[3].highScore = 45678;
  // Node ids count from 1 and the vector from 0, so this is nodes[0], whose destroyMe is checked
  // after the reload.
  setAnyNodeGameState(s, "forest", 1, LEVEL_STATE_COMPLETED_EASY, true);
  saveGame(store);
  const std::string first = readBytes(savePath());

  GameStateStore again = shelltest::storeIn(dir);
  loadGame(again);
  ASSERT_TRUE(again.gamestate);
  const GameState& r = *again.gamestate;
  EXPECT_EQ(r.currentPlayerName, awkward);
  EXPECT_EQ(r.event, "]]");
  EXPECT_EQ(r.coins, 123456);
  EXPECT_EQ(r.totalScore.overall, 2.13);
  EXPECT_EQ(r.version, 2.13);
  EXPECT_EQ(r.tutorials, (std::set<int>{1, 3, 11}));
  EXPECT_EQ(r.usedPowerups, (std::set<int>{2, 9}));
  EXPECT_EQ(r.usedCheats, (std::set<std::string>{"anvil", "death"}));
  EXPECT_EQ(r.worlds.at("forest").nodes[3].highScore, 45678);
  EXPECT_TRUE(r.worlds.at("forest").nodes[0].destroyMe);
  saveGame(again);
  EXPECT_EQ(readBytes(savePath()), first) << "load and save change nothing";

  // Stock Lua sees the same values: the string byte for byte, whole numbers as integers.
  const char* check = R"(
local f = assert(loadfile(arg[1])); setfenv(f, {}); local t = f()
local want = 'a"b\\c\nd\0e]]f[[g\128\195\169\255'
print(t.currentPlayerName == want, t.coins == 123456, math.floor(t.coins) == t.coins,
      t.totalScore.overall == 2.13, t.version == 2.13, t.tutorials[11] == true)
)";
  // Lua's print puts a tab between its arguments, so a single false shows by its place which
  // comparison failed. The script spells the high bytes in decimal: 0x80 is 128, 0xc3 is 195, 0xa9
  // is 169 and 0xff is 255.
  EXPECT_EQ(runStockLua(dir, check, chunkFileOf(dir, savePath())), "true\ttrue\ttrue\ttrue\ttrue\ttrue\n");
}

TEST_F(SaveGameTest, HostileSavesRunNothingAndStartANewState) {
  // Two of the cases hold code that would create this file. Its absence after the start shows that
  // neither the chunk nor the function inside it was run.
  const std::string marker = dir.file("ran");
  auto compiled = [](const std::string& src) { return *lua::compileChunk(src); };
  auto wrap = [](const std::string& chunk) { return eng::deflateBytes(eng::base64Encode(chunk), 9); };
  const std::string good = wrap(compiled("return {coins = 5}"));
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The cases stop at different layers: compiled chunks that do more than build plain data, source
  // text where a compiled chunk belongs, then broken deflate, broken base64 and no bytes at all.
  // The garbage case passes its length, 13, so that the zero byte and the 0xff after it are kept.
  const Case cases[] = {
      {"calls a function", wrap(compiled("io.open('" + marker + "', 'w'):close() return {coins = 1}"))},
      {"reads a global", wrap(compiled("return {coins = os and 1 or 2}"))},
      {"holds a function", wrap(compiled("return {coins = 1, f = function() io.open('" + marker + "', 'w') end}"))},
      {"plain source text", wrap("return {coins = 1}")},
      {"source text undeflated", "return {coins = 1}"},
      {"truncated deflate", good.substr(0, good.size() / 2)},
      {"garbage", std::string("\x78\xda garbage \x00\xff", 13)},
      {"not base64 inside", eng::deflateBytes("!!!! not base64 !!!!", 9)},
      {"empty file", ""},
  };
  const std::string freshBytes = newStateBytes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(eng::writeFileAtomic(savePath(), c.bytes));
    GameStateStore s = shelltest::storeIn(dir);
    eng::LogCapture log;
    startGameState(s, false);
    ASSERT_TRUE(s.gamestate);
    EXPECT_EQ(*encodeSaveFile(toTree(*s.gamestate)), freshBytes);
    bool logged = false;
    // rfind with position 0 matches only at the start of the line, and the empty argument leaves
    // the fixed part of the message, so the reason given for each case does not matter.
    for (const auto& line : log.lines()) logged |= line.rfind(state::texts::saveIgnored(""), 0) == 0;
    EXPECT_TRUE(logged);
    EXPECT_FALSE(eng::fileExists(marker));
  }
}

TEST_F(SaveGameTest, ForeignCurrentWorldFallsBackToTheForest) {
  startGameState(store, false);
  store.gamestate->wolfWorldFile = "/etc/passwd";
  // 12 is a valid node in a world of 18, so the expected 1 below shows that the node id is reset
  // along with the unknown world file and not merely held to its range.
  store.gamestate->wolfWorldNodeId = 12;
  store.gamestate->currentWorld = "moon";
  saveGame(store);
  GameStateStore again = shelltest::storeIn(dir);
  startGameState(again, false);
  EXPECT_EQ(again.gamestate->wolfWorldFile, "game-worlds/forest.lua");
  EXPECT_EQ(again.gamestate->wolfWorldNodeId, 1);
  EXPECT_EQ(again.gamestate->currentWorld, "forest");
}

TEST_F(SaveGameTest, DeleteSwitchRemovesTheSaveAndStartsFresh) {
  startGameState(store, false);
  store.gamestate->coins = 500;
  saveGame(store);
  ASSERT_TRUE(eng::fileExists(savePath()));
  GameStateStore again = shelltest::storeIn(dir);
  eng::LogCapture log;
  // The switch acts before loading, so the loading line must be missing from the log and the 500
  // coins must not come back.
  startGameState(again, true);
  EXPECT_TRUE(log.contains(state::texts::kDeleting));
  EXPECT_FALSE(log.contains(state::texts::kLoading));
  EXPECT_FALSE(eng::fileExists(savePath()));
  EXPECT_EQ(again.gamestate->coins, 0);
  EXPECT_FALSE(again.gamestate->CAN_SHOW_PUSH);
}

TEST_F(SaveGameTest, FailedSaveIsLoggedAndKeepsTheOldFile) {
  startGameState(store, false);
  store.gamestate->coins = 7;
  saveGame(store);
  const std::string before = readBytes(savePath());
  store.gamestate->coins = std::nan("");  // cannot be written
  eng::LogCapture log;
  saveGame(store);
  // One NaN refuses the whole save, not just its field, so the file with 7 coins has to stay byte
  // for byte.
  EXPECT_TRUE(log.contains(state::texts::saveFailed("NaN cannot be saved")));
  EXPECT_EQ(readBytes(savePath()), before);

  // A folder that cannot take the file.
  GameStateStore lost;
  // Nothing creates this folder, so the write itself fails. The path is copied into the lambda,
  // which is called later, from saveGame.
  lost.services.saveFolder = [p = dir.file("missing")] { return std::optional<std::string>(p); };
  InitGamestate(lost, false);
  log.clear();
  saveGame(lost);
  bool logged = false;
  for (const auto& line : log.lines()) logged |= line.rfind(state::texts::saveFailed(""), 0) == 0;
  EXPECT_TRUE(logged);

  // A host without a documents folder saves nothing and loads nothing.
  GameStateStore none;
  none.services.saveFolder = [] { return std::optional<std::string>(); };
  InitGamestate(none, false);
  log.clear();
  saveGame(none);
  loadGame(none);
  EXPECT_TRUE(log.contains(state::texts::kCannotSave));
  EXPECT_TRUE(log.contains(state::texts::kCannotLoad));
}

// A kill at any moment of a save, small or 1 MB: the file on disk is always a whole save, the
// old one or the new one, and the next start leaves no temporary file behind.
TEST_F(SaveGameTest, KillDuringSavesNeverLeavesAnUnreadableSave) {
  // A whole save must exist before the first fork, since a child may be killed before it finishes
  // one of its own. This save also fits the check on name length below: 0 coins and no name.
  startGameState(store, false);
  saveGame(store);
  std::mt19937 rng(1234);
  // 1 MB of bytes that do not compress, kept in an unknown field: the file is about 1 MB too.
  std::string noise(1u << 20, '\0');
  for (auto& c : noise) c = static_cast<char>(rng());
  // Each kill comes after minMs plus 0 to spanMs - 1 milliseconds: 1 to 15 for small saves, 5 to
  // 254 for big ones.
  struct Round {
    bool big;
    int kills, minMs, spanMs;
  };
  int killed = 0;
  for (const Round& r : {Round{false, 180, 1, 15}, Round{true, 30, 5, 250}}) {
    SCOPED_TRACE(r.big ? "1 MB saves" : "small saves");
    for (int round = 0; round < r.kills; ++round) {
      // The child works on its own copy of store, so its changes reach the parent only through the
      // file. Its loop has no exit: if it left the loop, it would go on running the test and clean
      // up the folder the parent still uses.
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        eng::setLogSink([](std::string_view) {});
        GameState& s = *store.gamestate;
        if (r.big) {
          s.extra = lua::Table::make();
          s.extra->set(lua::Table::Key("noise"), lua::Value(noise));
        }
        for (long i = 0;; ++i) {
          // Coins and name length both come from i, so the parent can tell whether a file belongs
          // to one single save: 5003 coins must come with a name of 3 characters.
          s.coins = static_cast<double>(i);
          s.currentPlayerName = std::string(static_cast<std::size_t>(i % 5000), 'n');  // sizes vary
          saveGame(store);
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(r.minMs + static_cast<int>(rng() % r.spanMs)));
      ::kill(child, SIGKILL);
      int status = 0;
      ::waitpid(child, &status, 0);
      // waitpid has returned, so the child is gone and can no longer write while the parent reads.
      // A child that ended by a normal exit fails here.
      ASSERT_TRUE(WIFSIGNALED(status));
      ++killed;

      std::string why;
      // The bytes are decoded directly before the start, because startGameState answers an
      // unreadable save with a new state and would hide the damage.
      ASSERT_TRUE(decodeSaveFile(readBytes(savePath()), &why)) << "kill " << round << ": " << why;
      GameStateStore after = shelltest::storeIn(dir);
      // This start is also what clears temporary files left by the killed save, so the folder is
      // searched only after it.
      startGameState(after, false);
      ASSERT_TRUE(after.gamestate);
      EXPECT_FALSE(eng::fileExists(savePath() + std::string(state::texts::kBadSaveSuffix)));
      EXPECT_EQ(after.gamestate->currentPlayerName.value_or("").size(),
                static_cast<std::size_t>(after.gamestate->coins) % 5000);
      for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
    }
  }
  // The rounds add up to 180 + 30 = 210 kills.
  EXPECT_GE(killed, 200);
}

// Stands in for the social network: saveGame takes the token from bridgeToken, and tokens
// recovered at load are collected in handedBack. The callbacks capture the fixture, not the store,
// so the store can be returned by value but must not outlive the test.
class TokenTest : public SaveGameTest {
 protected:
  std::optional<std::string> bridgeToken;
  std::vector<std::string> handedBack;

  GameStateStore withBridge() {
    GameStateStore s = shelltest::storeIn(dir);
    s.services.socialNetwork.getAccessToken = [this] { return bridgeToken; };
    s.services.socialNetwork.setAccessToken = [this](const std::string& t) { handedBack.push_back(t); };
    return s;
  }
  std::string keyPath() const { return *store.keyPath(); }
};

TEST_F(TokenTest, TokenRoundTripsProtected) {
  const std::string token = "EAAGm0PX4ZCpsBAKZBZC-session-token-0123456789";
  bridgeToken = token;
  GameStateStore s = withBridge();
  startGameState(s, false);
  saveGame(s);

  // Neither the file nor its decoded chunk holds the token, and the key is the owner's only.
  const std::string bytes = readBytes(savePath());
  const std::string chunk = *saveFileChunk(bytes);
  EXPECT_EQ(chunk.find(token), std::string::npos);
  // Twelve base64 characters cover the first nine bytes of the token, so padding at its end plays
  // no part.
  EXPECT_EQ(eng::inflateBytes(bytes, 1 << 24)->find(eng::base64Encode(token).substr(0, 12)), std::string::npos);
  ASSERT_TRUE(s.gamestate->facebookToken);
  EXPECT_EQ(s.gamestate->facebookToken->find(token), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(keyPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 32);

  // Each save protects it afresh.
  const std::string firstProtected = *s.gamestate->facebookToken;
  // The same token under the same key must give a different text, so saves that hold a token
  // cannot be compared byte for byte. saveGame also replaces the text in the live state.
  saveGame(s);
  EXPECT_NE(*s.gamestate->facebookToken, firstProtected);

  GameStateStore loaded = withBridge();
  startGameState(loaded, false);
  // Exactly one entry: the first start had no save to load and handed nothing back.
  EXPECT_EQ(handedBack, std::vector<std::string>{token});

  // Without the social network in use, the protected token is kept as it is.
  GameStateStore plain = shelltest::storeIn(dir);
  loadGame(plain);
  const auto kept = plain.gamestate->facebookToken;
  saveGame(plain);
  GameStateStore reread = shelltest::storeIn(dir);
  loadGame(reread);
  EXPECT_EQ(reread.gamestate->facebookToken, kept);

  // No token at the bridge: none in the save.
  bridgeToken.reset();
  // loaded still has a token from its start, so this shows that a save follows the bridge and
  // drops the old one.
  saveGame(loaded);
  handedBack.clear();
  GameStateStore empty = withBridge();
  loadGame(empty);
  EXPECT_FALSE(empty.gamestate->facebookToken);
  EXPECT_TRUE(handedBack.empty());
}

TEST_F(TokenTest, BadKeyMeansNoTokenButTheRestLoads) {
  bridgeToken = "secret-session-token";
  GameStateStore s = withBridge();
  startGameState(s, false);
  s.gamestate->coins = 42;
  saveGame(s);

  // The first key has the right length of 32 bytes but the wrong content, so a length check alone
  // would not refuse it; the other two are too short.
  for (const std::string& badKey : {std::string(32, 'k'), std::string("short"), std::string()}) {
    SCOPED_TRACE(badKey.size());
    ASSERT_TRUE(eng::writeFileAtomic(keyPath(), badKey));
    handedBack.clear();
    GameStateStore loaded = withBridge();
    eng::LogCapture log;
    startGameState(loaded, false);
    EXPECT_TRUE(handedBack.empty());
    EXPECT_EQ(loaded.gamestate->coins, 42);
    EXPECT_FALSE(loaded.gamestate->facebookToken);
    bool logged = false;
    for (const auto& line : log.lines()) logged |= line.rfind(state::texts::tokenNotRecovered(""), 0) == 0;
    EXPECT_TRUE(logged);
  }
  // A tampered protected text is no token either.
  ASSERT_TRUE(eng::deleteFile(keyPath()));
  saveGame(s);  // makes a new key
  GameStateStore tampered = withBridge();
  loadGame(tampered);
  std::string text = *tampered.gamestate->facebookToken;
  // Swapping A for B, and anything else for A, makes sure the character really changes.
  text[20] = text[20] == 'A' ? 'B' : 'A';
  tampered.gamestate->facebookToken = text;
  // Without this the save would ask the bridge and protect the good token afresh, overwriting the
  // altered text. With no social network the text is written as it stands.
  tampered.services.socialNetwork = {};
  saveGame(tampered);
  handedBack.clear();
  GameStateStore again = withBridge();
  loadGame(again);
  EXPECT_TRUE(handedBack.empty());
  EXPECT_EQ(again.gamestate->coins, 42);
}

}  // namespace
