// The world reader on small world files of its own: what a broken or escaping file gives, the
// callback rules, the checked node setter, map nodes, and the check of a saved current world.
#include "shell/worlds/world_definition.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/log.hpp"
#include "lua/runtime.hpp"
#include "shell/constants/game_constants_lua.hpp"
#include "shell/worlds/game_state_worlds.hpp"
#include "shell/worlds/worlds_texts.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using game::worlds::WorldFileError;
using lua::Value;

// A world of two level nodes; {NODE2} and {TOP} are replaced by the cases.
constexpr const char* kTemplate = R"(
local set = function(n, s, d) setAnyNodeGameState("meadow", n, s, d) end
{TOP}
return {
  name = "meadow",
  tiledFile = "resources/build/tilemap-lua-files/worlds/meadow.lua",
  nodeLayerIndex = 15,
  musicFile = "resources/sound/musicOverworld.ogg",
  initObjects = function(layer) return {} end,
  nodes = {
    { type = OVERWORLD_NODE_TYPE_LEVEL, defaultState = LEVEL_STATE_UNLOCKED, level = "game-levels/a.lua",
      right = { goto = 2, anim = OVERWORLD_MOVE_TYPE_JUMP },
      onWin = function() set(1, LEVEL_STATE_COMPLETED_EASY); set(2, LEVEL_STATE_UNLOCKED) end,
      onSecret = { easy = function() set(3, LEVEL_STATE_UNLOCKED) end, medium = 5 } },
    {NODE2},
  },
}
)";
// The default second node differs from the first on purpose: its level is a set of three paths,
// its link has no anim and its onWin is a table with easy alone. Several tests rest on these
// differences.
constexpr const char* kNode2 =
    R"({ type = OVERWORLD_NODE_TYPE_LEVEL, defaultState = LEVEL_STATE_LOCKED, left = { goto = 1 },
       level = { easy = "e.lua", medium = "m.lua", hard = "h.lua" },
       onWin = { easy = function() set(2, LEVEL_STATE_COMPLETED_EASY) end } })";

// Replaces the first occurrence alone and returns the text unchanged when the mark is absent.
std::string replaced(std::string s, const std::string& what, const std::string& with) {
  const auto at = s.find(what);
  return at == std::string::npos ? s : s.replace(at, what.size(), with);
}

// Each test gets its own folder, runtime and call list. root is initialised from tmp, so tmp has
// to stay declared before it.
struct WorldFiles : ::testing::Test {
  testsupport::TempDir tmp{"worlds"};
  fs::path root = tmp.fsPath();
  lua::Runtime rt;
  std::vector<std::tuple<std::string, int, int, bool>> calls;
  game::worlds::WorldBindings bindings;

  WorldFiles() {
    // The constants must be in place before a read, because the template uses names such as
    // OVERWORLD_NODE_TYPE_LEVEL while its table is being built.
    game::installGameConstants(rt);
    // An ofstream creates no folders, so without this one write() would leave no file and give no
    // error.
    fs::create_directories(root / "game-worlds");
    // Stands in for the game's setter and records what gets through the reader's checks, so an
    // empty calls list means that no change was passed on.
    bindings.setAnyNodeGameState = [this](const std::string& w, int n, int s, bool d) {
      calls.emplace_back(w, n, s, d);
    };
  }

  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before its path is returned. The path is relative to root, which is the form the error
  // messages are expected to quote. Writing the same name again replaces the file.
  std::string write(const std::string& text, const std::string& name = "meadow.lua") {
    std::ofstream(root / "game-worlds" / name, std::ios::binary) << text;
    return "game-worlds/" + name;
  }
  // The template has a comma after {NODE2}, so node2 may also hold several entries separated by
  // commas.
  std::string world(const std::string& node2 = kNode2, const std::string& top = "") {
    return write(replaced(replaced(kTemplate, "{NODE2}", node2), "{TOP}", top));
  }
  game::worlds::WorldDefinition read(const std::string& path) {
    return game::worlds::readWorldDefinition(rt, path, bindings, {root.string()});
  }
  // The message of the read's WorldFileError ("" when it read).
  std::string failure(const std::string& path) {
    // Other exception types are let through and fail the test, so an empty result really means
    // that the world was read.
    try {
      read(path);
    } catch (const WorldFileError& e) {
      return e.what();
    }
    return "";
  }
};

TEST_F(WorldFiles, ReadsTheFormat) {
  const auto w = read(world());
  // This has to be an ASSERT, as the lines below reach into both nodes.
  ASSERT_EQ(w.nodeCount(), 2);
  EXPECT_EQ(w.node(1)->right->goto_, 2);
  EXPECT_EQ(w.node(1)->right->anim, 1);
  EXPECT_EQ(w.node(2)->left->anim, 0);  // absent: walk
  // std::get throws if the level is held as another alternative, so this also checks that the
  // table form was recognised.
  EXPECT_EQ(std::get<game::worlds::LevelSet>(*w.node(2)->level).medium, "m.lua");
  EXPECT_FALSE(w.ambientSounds.has_value());
  EXPECT_FALSE(w.initTileAnimation.valid());
  EXPECT_EQ(game::worlds::runInitObjects(w, rt.newContentEnvironment(), Value()).size(), 0u);
  // Nothing was called while the file ran.
  EXPECT_TRUE(calls.empty());
}

TEST_F(WorldFiles, BrokenOrEscapingFilesFailNamingTheFile) {
  struct Case {
    const char* what;
    std::string text;
    const char* mentions;  // besides the file's path
  };
  const Case cases[] = {
      {"syntax error", "return { name = 'meadow', nodes = { ", "expected"},
      {"os.execute", "os.execute('touch /tmp/pelloquin-world-escaped')\nreturn {}", "os"},
      {"io.open", "local f = io.open('/etc/passwd')\nreturn {}", "io"},
      {"require", "require('socket')\nreturn {}", "require"},
      {"loadstring", "loadstring('return 1')()\nreturn {}", "loadstring"},
      {"runtime error", "local t = nil\nreturn t.nodes", "index"},
      {"no table", "return 42", "returns no table"},
  };
  for (const Case& c : cases) {
    const std::string path = write(c.text, "broken.lua");
    const std::string message = failure(path);
    // rfind from position 0 can match at the very start alone, so the path has to open the
    // message. A file that was read without error gives "" and fails here too.
    EXPECT_EQ(message.rfind(path, 0), 0u) << c.what << ": " << message;
    EXPECT_NE(message.find(c.mentions), std::string::npos) << c.what << ": " << message;
  }
  // The command would have left this file behind, which shows more than the error message can:
  // that it was not carried out before the failure.
  EXPECT_FALSE(fs::exists("/tmp/pelloquin-world-escaped"));
  // A missing file has a message of its own, with the path quoted inside it instead of in front.
  EXPECT_EQ(failure("game-worlds/nowhere.lua"), "could not find world data file named \"game-worlds/nowhere.lua\"");
}

TEST_F(WorldFiles, TablesThatBreakTheFormatFailNamingFileAndNode) {
  struct Case {
    const char* what;
    std::string node2;
    std::string expected;  // after "game-worlds/meadow.lua: "
  };
  // Each text becomes the second entry after a valid first node, so the messages must say node 2.
  // The link to node 3 is just one past the end of this two-node world.
  const Case cases[] = {
      {"no level", "{ type = OVERWORLD_NODE_TYPE_LEVEL, defaultState = 0 }", "node 2: a level node needs 'level'"},
      {"no state", "{ type = OVERWORLD_NODE_TYPE_LEVEL, level = 'x.lua' }",
       "node 2: a level node needs 'defaultState'"},
      {"level set short", "{ type = 1, defaultState = 0, level = { easy = 'e.lua' } }",
       "node 2: 'level' must be a path or a table of 'easy', 'medium' and 'hard' paths"},
      {"bad type", "{ type = 9 }", "node 2: 'type' must be a whole number from 0 to 4"},
      {"link outside", "{ type = 2, up = { goto = 3 } }",
       "node 2: 'up' leads to node 3, which this world does not have"},
      {"link without goto", "{ type = 2, down = {} }", "node 2: 'down' needs the node number in 'goto'"},
      {"onWin a number", "{ type = 2, onWin = 7 }",
       "node 2: 'onWin' must be a function or a table of functions by difficulty"},
      {"price not whole", "{ type = 2, price = 2.5 }", "node 2: 'price' must be a whole number from 0 to 1073741824"},
      {"not a table", "'node'", "node 2: must be a table"},
  };
  // The whole message is compared, so a change of wording in the reader has to be made here as
  // well.
  for (const Case& c : cases) EXPECT_EQ(failure(world(c.node2)), "game-worlds/meadow.lua: " + c.expected) << c.what;

  const std::string noName =
      write("return { tiledFile = 'x', musicFile = 'm', initObjects = function() end, nodes = {} }");
  EXPECT_EQ(failure(noName), "game-worlds/meadow.lua: 'name' must be text (nil found)");
  // Non-level nodes need neither state nor level; the nodes end at the first gap.
  const auto w = read(world("{ type = OVERWORLD_NODE_TYPE_WAYPOINT, left = { goto = 1 } }, nil, { type = 3 }"));
  // The array here is level node, waypoint, nil, node of type 3. Counting stops at the nil, which
  // gives 2 and leaves the last entry out.
  EXPECT_EQ(w.nodeCount(), 2);
  EXPECT_FALSE(w.node(2)->defaultState.has_value());
}

// A plain function runs when no difficulty is given, and a table entry runs when its own
// difficulty is given. There is no fallback from one form to the other, and run() tells whether a
// function was run.
TEST_F(WorldFiles, CallbacksRunByTheDifficultyRule) {
  const auto w = read(world());
  const auto& one = w.node(1)->onWin;    // a function
  const auto& three = w.node(2)->onWin;  // a table with easy only
  EXPECT_FALSE(one.run("easy"));
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(one.run(std::nullopt));
  // Node 1's onWin sets node 1 and then node 2, both in its own world, so both calls come through.
  EXPECT_EQ(calls.size(), 2u);
  calls.clear();
  EXPECT_FALSE(three.run(std::nullopt));
  EXPECT_FALSE(three.run("hard"));
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(three.run("easy"));
  // set(2, LEVEL_STATE_COMPLETED_EASY) arrives as node 2 and state 2. The template function got no
  // d, and that nil reaches the binding as false.
  EXPECT_EQ(calls, (decltype(calls){{"meadow", 2, 2, false}}));
  // A table entry that is not a function is not kept.
  EXPECT_FALSE(w.node(1)->onSecret.pick("medium").has_value());
  EXPECT_FALSE(w.node(2)->onSecret.present());
}

TEST_F(WorldFiles, CallbackRunInAGivenEnvironmentKeepsIt) {
  // initObjects reaches loadRig and the other names through the environment it is given.
  const std::string path = write(
      "return { name = 'meadow', tiledFile = 't', musicFile = 'm', nodes = { { type = 2 } },\n"
      "  initObjects = function(layer) return { loadRig('overworld-strawmansion', layer) } end }",
      "scene.lua");
  const auto s = read(path);
  auto scene = rt.newContentEnvironment();
  // A global function defined by a chunk lands in the environment the chunk runs in, so loadRig
  // exists in scene and not in the environment the world file was read in.
  rt.runString("function loadRig(name, layer) return name .. '@' .. layer end", "scene-env.lua", scene);
  const auto mansions = game::worlds::runInitObjects(s, scene, Value("objects"));
  ASSERT_EQ(mansions.size(), 1u);
  EXPECT_EQ(mansions[0].asString(), "overworld-strawmansion@objects");
  // The environment stays the function's for good; an absent function runs nothing.
  const auto again = s.initObjects.call({Value("layer2")});
  // call() gives the list of return values: at(0) is the returned table, and at(1) is that table's
  // first entry, counted the Lua way.
  EXPECT_EQ(again.at(0).at(1).asString(), "overworld-strawmansion@layer2");
  EXPECT_TRUE(game::worlds::callInEnvironment(scene, lua::FunctionRef(), {}).empty());

  // Without a loadRig anywhere the call fails naming the world file.
  const auto bare = read(path);
  try {
    game::worlds::runInitObjects(bare, rt.newContentEnvironment(), Value());
    // Reached when nothing was thrown; without it a call that succeeded would pass unnoticed.
    FAIL();
  } catch (const WorldFileError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("game-worlds/scene.lua", 0), 0u) << e.what();
  }
}

TEST_F(WorldFiles, NodeSetterChangesOnlyNodesOfItsOwnWorld) {
  // The capture must start before the read, since the setter call at the file's top level logs
  // while the file runs.
  eng::LogCapture log;
  // At the top level the file's nodes are not known yet; a callback naming another world, or a
  // node beyond the last, changes nothing either.
  const auto w = read(world(kNode2, "setAnyNodeGameState('meadow', 1, LEVEL_STATE_UNLOCKED)"));
  EXPECT_TRUE(log.contains(game::worlds::texts::nodeOutsideWorld("game-worlds/meadow.lua", "meadow", 1)));
  log.clear();
  // run() is true because the function ran, even though the setter refused the change it asked
  // for.
  EXPECT_TRUE(w.node(1)->onSecret.run("easy"));  // node 3 of a two-node world
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(log.contains(game::worlds::texts::nodeOutsideWorld("game-worlds/meadow.lua", "meadow", 3)));

  // The setter of a file is bound to the file's own world name: another name is refused.
  const std::string sneaky = write(
      "local s = setAnyNodeGameState\n"
      "return { name = 'meadow', tiledFile = 't', musicFile = 'm', initObjects = function() end,\n"
      "  nodes = { { type = 2, onWin = function() s('forest', 1, LEVEL_STATE_COMPLETED_HARD) end } } }",
      "sneaky.lua");
  log.clear();
  // The definition is a temporary that lives to the end of the statement, long enough for the
  // callback to run.
  EXPECT_TRUE(read(sneaky).node(1)->onWin.run(std::nullopt));
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(log.contains("setAnyNodeGameState(\"forest\", 1)"));
}

TEST_F(WorldFiles, MapNodesTakeTheirDefinitionAndTurnYUpward) {
  const auto w = read(world());
  // The object is given as id, x, y, width and height, followed by the map's height. The node sits
  // at the object's centre: x is 100 + 64 / 2 = 132.
  const auto m = game::worlds::makeMapNode(w, {1, 100, 40, 64, 32}, 1024);
  EXPECT_EQ(m.id, 1);
  EXPECT_EQ(m.type, 1);
  EXPECT_DOUBLE_EQ(m.x, 132);
  // The centre lies 40 + 32 / 2 = 56 below the top edge, so counted upward it is 1024 - 56 = 968.
  EXPECT_DOUBLE_EQ(m.y, 1024 - 56);  // object at the top edge ends with the largest y
  EXPECT_EQ(m.nodeRight->goto_, 2);
  EXPECT_FALSE(m.nodeLeft.has_value());
  EXPECT_TRUE(m.onWin.present());
  EXPECT_TRUE(m.onSecret.isTable());
  // The world has two nodes, so an object with id 7 has no definition to take.
  EXPECT_THROW(game::worlds::makeMapNode(w, {7, 0, 0, 10, 10}, 100), WorldFileError);
}

// The saved file is looked up among the files of the saved worlds. On a match the saved node is
// kept; otherwise the forest is shown at its start node and fellBack is set.
TEST_F(WorldFiles, SavedCurrentWorldMustBeOneOfTheSavedWorlds) {
  game::GameState s;
  s.worlds["forest"].file = "game-worlds/forest.lua";
  s.worlds["forest"].startNodeId = 1;
  s.worlds["cave"].file = "game-worlds/cave.lua";
  struct Case {
    const char* saved;
    int node;
    const char* file;
    int expectedNode;
    bool fellBack;
  };
  for (Case c : {Case{"game-worlds/cave.lua", 7, "game-worlds/cave.lua", 7, false},
                 Case{"game-worlds/forest.lua", 3, "game-worlds/forest.lua", 3, false},
                 Case{"game-worlds/../../etc/passwd", 4, "game-worlds/forest.lua", 1, true},
                 Case{"game-worlds/city.lua", 4, "game-worlds/forest.lua", 1, true},
                 Case{"", 4, "game-worlds/forest.lua", 1, true}}) {
    s.wolfWorldFile = c.saved;
    s.wolfWorldNodeId = c.node;
    const auto w = game::worlds::wolfWorldToShow(s);
    EXPECT_EQ(w.file, c.file) << c.saved;
    // On a fallback the saved node 4 is dropped along with its world, since it need not mean
    // anything on the forest's map; the forest's startNodeId 1 takes its place.
    EXPECT_EQ(w.nodeId, c.expectedNode) << c.saved;
    EXPECT_EQ(w.fellBack, c.fellBack) << c.saved;
  }
  // With no saved worlds, even the cave file that matched above falls back, and the forest's path
  // is given although no entry is left to read it from.
  s.worlds.clear();
  s.wolfWorldFile = "game-worlds/cave.lua";
  EXPECT_EQ(game::worlds::wolfWorldToShow(s).file, "game-worlds/forest.lua");
}

}  // namespace

namespace {

// Numbers a world file hands the game that no integer can hold change nothing and name the file.
TEST_F(WorldFiles, NumbersOutOfAnyRangeAreRefusedNamingTheFile) {
  // Converting NaN or 1e300 to int is undefined in C++, so such values have to be refused while
  // they are still doubles. Two of the calls put them in the node number and two in the state.
  const std::string path = write(
      "return { name = 'meadow', tiledFile = 't', musicFile = 'm', initObjects = function() end,\n"
      "  nodes = { { type = 2, onWin = function()\n"
      "    setAnyNodeGameState('meadow', 0/0, LEVEL_STATE_UNLOCKED)\n"
      "    setAnyNodeGameState('meadow', 1e300, LEVEL_STATE_UNLOCKED)\n"
      "    setAnyNodeGameState('meadow', 1, 0/0)\n"
      "    setAnyNodeGameState('meadow', 1, -1e300)\n"
      "  end } } }",
      "numbers.lua");
  eng::LogCapture log;
  // A refusal raises no Lua error, so a single run gets through all four calls.
  EXPECT_TRUE(read(path).node(1)->onWin.run(std::nullopt));
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(log.contains(game::worlds::texts::nodeOutsideWorld(path, "meadow", 1e300)));
  EXPECT_TRUE(log.contains(game::worlds::texts::badNodeState(path, "nan")));
  EXPECT_TRUE(log.contains(game::worlds::texts::badNodeState(path, "-1e+300")));

  // These delays are read along with the table and not in a callback, so the bad number makes the
  // read itself fail instead of being logged.
  const std::string delays = write(
      "return { name = 'meadow', tiledFile = 't', musicFile = 'm', initObjects = function() end,\n"
      "  ambientSounds = { { 'a.ogg', mindelay = 1e300, maxdelay = 2 } }, nodes = { { type = 2 } } }",
      "delays.lua");
  const std::string why = failure(delays);
  EXPECT_NE(why.find("game-worlds/delays.lua"), std::string::npos) << why;
  EXPECT_NE(why.find("'mindelay'"), std::string::npos) << why;
}

}  // namespace
