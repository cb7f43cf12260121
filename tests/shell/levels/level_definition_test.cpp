// Level definition files: path choice, defaults, the failure messages, the read-through
// environment, queue names, cheat modes and level types.
#include "shell/levels/level_definition.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "lua/runtime.hpp"
#include "shell/constants/game_constants.hpp"
#include "shell/constants/game_constants_lua.hpp"
#include "shell/levels/level_texts.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace game::levels;

// Tests write small Lua level files into a temporary folder, read them back through
// readLevelDefinition and check the definition or the failure text. The constants go into the
// runtime first, since the chunks use names such as LEVEL_TYPE_SMALL. A definition whose tiledFile
// is absent is refused, so map.lua is there from the start and a test of that failure must name
// another file.
struct LevelFiles : ::testing::Test {
  testsupport::TempDir dir{"levels"};
  lua::Runtime rt;
  LevelFiles() {
    game::installGameConstants(rt);
    write("map.lua", "return {}");
    write("bg.lua", "return {}");
  }
  // Makes the parent folders first, as an ofstream does not, so names like game-levels/a.lua work.
  // Binary mode keeps each byte as given, and the temporary stream closes at the end of the
  // statement, so a read can follow at once.
  void write(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(dir.file(name)).parent_path());
    std::ofstream(dir.file(name), std::ios::binary) << text;
  }
  LevelDefinition read(const std::string& name, bool lowEnd = false) {
    return readLevelDefinition(rt, name, {dir.path(), lowEnd});
  }
  // Only a ScriptError is turned into text; another exception type escapes and fails the test. A
  // read that succeeds gives "no error", which matches none of the expected messages.
  std::string error(const std::string& name) {
    try {
      read(name);
    } catch (const game::ScriptError& e) {
      return e.what();
    }
    return "no error";
  }
};

TEST_F(LevelFiles, ASmallLevelWithDefaults) {
  write("game-levels/a.lua",
        "return { levelType = LEVEL_TYPE_SMALL, tiledFile = 'map.lua', backgroundDataFile = 'bg.lua',"
        " groups = { { anchors = {1, 2} } }, previewGroup = 1 }");
  // The file leaves out cheatMode, previewDuration, queue and clearColor, so the checks on these
  // show the defaults. The paths come back as written, without the folder, and previewGroup counts
  // from 1 as Lua does: 1 picks the first group.
  const auto d = read("game-levels/a.lua");
  EXPECT_EQ(d.levelType, game::LEVEL_TYPE_SMALL);
  EXPECT_EQ(d.tiledFile, "map.lua");
  EXPECT_EQ(d.backgroundDataFile, "bg.lua");
  EXPECT_EQ(d.cheatMode, CheatMode::On);
  EXPECT_EQ(d.previewDuration, 0);
  EXPECT_TRUE(d.queue.empty());
  ASSERT_NE(d.preview(), nullptr);
  EXPECT_EQ(d.preview()->anchors, (std::vector<int>{1, 2}));
  EXPECT_FALSE(d.clearColor);
}

TEST_F(LevelFiles, TheChunkSeesTheConstantsAndLowEndDeviceButNotTheSystem) {
  write("m.lua",
        "local big = LOW_END_DEVICE and 'low' or 'high'\n"
        "return { levelType = LEVEL_TYPE_BIG, tiledFile = 'map.lua', clearColor = {0.5, 0.25, 0, 1},"
        " backgroundData = { layers = {}, note = big, os = type(os), io = type(io), load = type(loadstring) },"
        " cheatMode = 'mansion', cheatMode = 'mansion' }");
  const auto d = read("m.lua", true);
  EXPECT_TRUE(d.isBig());
  EXPECT_EQ(d.backgroundData.field("note").asString(), "low");
  EXPECT_EQ(d.backgroundData.field("os").asString(), "nil");
  EXPECT_EQ(d.backgroundData.field("io").asString(), "nil");
  EXPECT_EQ(d.backgroundData.field("load").asString(), "nil");
  EXPECT_EQ(d.cheatMode, CheatMode::Mansion);
  // The same file read again with the flag off takes the other branch, so LOW_END_DEVICE follows
  // each read and does not stay set in the shared runtime.
  EXPECT_EQ(read("m.lua", false).backgroundData.field("note").asString(), "high");
  EXPECT_EQ((*d.clearColor)[1], 0.25);
}

TEST_F(LevelFiles, FailuresNameTheFileAndTheField) {
  // no-key.lua has no tiledFile, which the message prints as nil; bad-group.lua has one group and
  // asks for the second; no-table.lua runs but returns nothing.
  write("no-map.lua", "return { levelType = 0, tiledFile = 'missing.lua', backgroundDataFile = 'bg.lua' }");
  write("no-key.lua", "return { levelType = 0, backgroundDataFile = 'bg.lua' }");
  write("bad-type.lua", "return { levelType = 7, tiledFile = 'map.lua', backgroundDataFile = 'bg.lua' }");
  write("bad-mode.lua",
        "return { levelType = 0, tiledFile = 'map.lua', backgroundDataFile = 'bg.lua', cheatMode = 'cheap' }");
  write("bad-group.lua",
        "return { levelType = 0, tiledFile = 'map.lua', backgroundDataFile = 'bg.lua', previewGroup = 2, groups = {{}} "
        "}");
  write("big-no-colour.lua", "return { levelType = 1, tiledFile = 'map.lua', backgroundData = {} }");
  write("no-table.lua", "x = 1");
  write("syntax.lua", "return {");
  // The length makes the string exactly these 5 bytes. The escape byte followed by Lua is the
  // signature by which Lua knows a precompiled chunk.
  write("binary.lua", std::string("\x1bLua\x51", 5));
  const struct {
    const char* file;
    std::string message;
  } cases[] = {
      {"absent.lua", "could not find level data file named \"absent.lua\""},
      {"no-map.lua", "could not find tiledFile \"missing.lua\" specified in \"no-map.lua\""},
      {"no-key.lua", "could not find tiledFile \"nil\" specified in \"no-key.lua\""},
      {"bad-type.lua", "bad-type.lua: 'levelType' must be LEVEL_TYPE_SMALL or LEVEL_TYPE_BIG"},
      {"bad-mode.lua", "bad-mode.lua: 'cheatMode' must be \"on\", \"mansion\", \"free\", \"special\" or \"off\""},
      {"bad-group.lua", "bad-group.lua: 'previewGroup' 2 names no entry of 'groups'"},
      {"big-no-colour.lua", "big-no-colour.lua: a big level needs 'clearColor'"},
      {"no-table.lua", "no-table.lua: returns no table"},
  };
  for (const auto& c : cases) EXPECT_EQ(error(c.file), c.message) << c.file;
  EXPECT_NE(error("syntax.lua").find("syntax.lua"), std::string::npos);
  EXPECT_NE(error("binary.lua").find("precompiled chunks are not accepted"), std::string::npos);
}

TEST(LevelPaths, ThePathComesByDifficultyAndTheStartEventDropsFoldersAndExtension) {
  auto t = lua::Table::make();
  t->set(std::string("easy"), lua::Value("game-levels/new-forest-2-easy.lua"));
  t->set(std::string("medium"), lua::Value("game-levels/new-forest-2-med.lua"));
  t->set(std::string("hard"), lua::Value("game-levels/new-forest-2-hard.lua"));
  const lua::Value table(t);
  // With a table the difficulty is the key, and without a difficulty the result is empty. A plain
  // string is taken as the path itself, so "hard" does not change it.
  EXPECT_EQ(chooseLevelPath(table, std::string("medium")), "game-levels/new-forest-2-med.lua");
  EXPECT_EQ(chooseLevelPath(table, std::nullopt), std::nullopt);
  EXPECT_EQ(chooseLevelPath(lua::Value("game-levels/x.lua"), std::string("hard")), "game-levels/x.lua");
  EXPECT_EQ(shortLevelName("game-levels/new-forest-10-hard.lua"), "new-forest-10-hard");
  EXPECT_EQ(shortLevelName("plain.lua"), "plain");
}

TEST(LevelQueue, KnownNamesGiveTheirIconsInOrderAndOthersAreSkippedWhole) {
  using E = std::vector<QueueEntry>;
  EXPECT_EQ(queuePowers(E{{"fire", 1}, {"bomb", 1}}), (std::vector<int>{game::POWER_FLAME, game::POWER_BOMB}));
  // Each known entry gives its icon as often as its count: two bombs, none for the three portals,
  // then one flame. An unknown name leaves no gap and does not stop the entries after it.
  EXPECT_EQ(queuePowers(E{{"bomb", 2}, {"portal", 3}, {"fire", 1}}),
            (std::vector<int>{game::POWER_BOMB, game::POWER_BOMB, game::POWER_FLAME}));
  // The numbers are written out instead of using the constants, so a changed power number fails
  // here even when its constant changes with it.
  const std::pair<const char*, int> names[] = {{"fire", 2},      {"balloon", 3},  {"bomb", 9},   {"multibomb", 11},
                                               {"powerball", 5}, {"teleport", 6}, {"rocket", 7}, {"steering", 8}};
  for (auto [n, p] : names) EXPECT_EQ(powerOfQueueName(n), p) << n;
  EXPECT_EQ(powerOfQueueName("portal"), std::nullopt);
}

TEST(LevelModes, CheatModesAndLevelTypes) {
  EXPECT_FALSE(cheatModeHasWheel(CheatMode::Off));
  EXPECT_TRUE(cheatModeIsFree(CheatMode::Special));
  EXPECT_TRUE(cheatModeIsFree(CheatMode::Free));
  EXPECT_FALSE(cheatModeIsFree(CheatMode::Mansion));
  EXPECT_STREQ(cheatModeName(CheatMode::Special), "special");
  EXPECT_EQ(levelTypeRules(game::LEVEL_TYPE_SMALL).objectShift, 112);
  EXPECT_TRUE(levelTypeRules(game::LEVEL_TYPE_SMALL).killWalls);
  EXPECT_EQ(levelTypeRules(game::LEVEL_TYPE_BIG).objectShift, 80);
  EXPECT_TRUE(levelTypeRules(game::LEVEL_TYPE_BIG).backgroundIsLevelMap);
}

}  // namespace
