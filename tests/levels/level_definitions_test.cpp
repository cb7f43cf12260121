// The 202 shipped level definitions, run by the real interpreter with the game constants, against
// the values that each level set must have: kind, map, background, preview, queue, cannon records
// and cheat mode; the mansions' inline backgrounds and what their decoration scripts do.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lua/runtime.hpp"
#include "shell/constants/game_constants_lua.hpp"

namespace {

using lua::Value;

// Runs the level definition files in a Lua runtime and compares what they return with tables
// written out here. describe() flattens a definition into one line of text, and
// expectedSmallLevels() builds the same line for each small level, so a single string comparison
// covers many fields. The mansions share most of their facts by material, so kMansions holds what
// belongs to one mansion and kMaterials what its material adds. Their decoration scripts are run
// against recording factories, and the list of calls is compared in order. The text built by the
// expectations must therefore keep to the format of describe() and num() exactly.
std::string num(double v) {
  std::ostringstream o;
  // The default stream format gives six significant digits and no trailing zeros: 1.0 becomes "1",
  // 2.5 stays "2.5".
  o << v;
  return o.str();
}

std::string numbers(const Value& list) {
  std::string s;
  // An empty string marks the first number, which works because num() always writes something: {1,
  // 2} gives "1,2" and an empty list gives "".
  for (const auto& v : list.asTable().array) s += (s.empty() ? "" : ",") + num(v.asNumber());
  return s;
}

// One line that says everything a small definition holds, in a fixed order.
std::string describe(const Value& d) {
  std::string s = "type=" + num(d.field("levelType").asNumber());
  const std::string& map = d.field("tiledFile").asString();
  const std::string prefix = "resources/build/tilemap-lua-files/";
  // Searching backwards from position 0 can only match at the start, so this is a prefix test. A
  // map outside the folder is printed whole behind a "?", and no expected line contains one.
  s += " map=" + (map.rfind(prefix, 0) == 0 ? map.substr(prefix.size()) : "?" + map);
  // From here on a part is written only if its field has the right type. A field that is absent or
  // of another type leaves a gap in the line, which then differs from the expected one.
  if (d.field("backgroundDataFile").isString()) s += " bg=" + d.field("backgroundDataFile").asString();
  if (d.field("groups").isTable()) {
    s += " groups=";
    for (const auto& g : d.field("groups").asTable().array) {
      // The braces keep the groups apart and the letters keep the two lists apart: cannon 4 with
      // anchor 1 reads "{c4a1}".
      s += "{";
      if (g.field("cannons").isTable()) s += "c" + numbers(g.field("cannons"));
      if (g.field("anchors").isTable()) s += "a" + numbers(g.field("anchors"));
      s += "}";
    }
  }
  if (d.field("previewGroup").isNumber()) s += " pg=" + num(d.field("previewGroup").asNumber());
  if (d.field("previewDuration").isNumber()) s += " pd=" + num(d.field("previewDuration").asNumber());
  // An empty queue still prints "queue=[]", while a definition without a queue prints nothing, so
  // the two cases stay distinct.
  if (d.field("queue").isTable()) {
    s += " queue=[";
    // A flag is needed for the separator, because `s` already holds the earlier parts and is not
    // empty.
    bool first = true;
    for (const auto& q : d.field("queue").asTable().array) {
      s += (first ? "" : ", ") + q.field("powerup").asString() + " " + num(q.field("amount").asNumber());
      first = false;
    }
    s += "]";
  }
  if (d.field("cannons").isTable()) {
    s += " cannons=";
    for (const auto& c : d.field("cannons").asTable().array) {
      // "shoot" is optional: a record with both numbers reads "(1,1)", one with only the default
      // reads "(1)".
      s += "(" + num(c.field("default").asNumber());
      if (c.field("shoot").isNumber()) s += "," + num(c.field("shoot").asNumber());
      s += ")";
    }
  }
  if (d.field("cheatMode").isString()) s += " cheat=" + d.field("cheatMode").asString();
  return s;
}

// Repeats one record n times: 3 gives "(1,1)(1,1)(1,1)", and 0 gives an empty string.
std::string cannons(int n, const std::string& entry = "(1,1)") {
  std::string s;
  for (int i = 0; i < n; ++i) s += entry;
  return s;
}

// The expected line of an ordinary level: preview of anchors 1 and 2 for 2.5 seconds.
std::string ordinary(const std::string& name, const std::string& bg, const std::string& queue, int cannonCount,
                     const std::string& map = "") {
  // An empty `map` means that the map file bears the level's own name.
  std::string s = "type=0 map=levels-small/" + (map.empty() ? name : map) + ".lua bg=game-backgrounds/" + bg +
                  ".lua groups={a1,2} pg=1 pd=2.5 queue=[" + queue + "]";
  // With no records the whole part is left out, as describe() does when the definition has no
  // cannon table. A definition holding an empty table would print " cannons=" and not match.
  if (cannonCount > 0) s += " cannons=" + cannons(cannonCount);
  return s;
}

// The order matters: the cave and city loops use the index as the difficulty, 0 for easy and 2 for
// hard.
const char* const kDiffs[] = {"easy", "med", "hard"};

// Maps each small level's name to its expected line. Assigning the same name twice would silently
// keep the later line, so the caller checks the total count.
std::map<std::string, std::string> expectedSmallLevels() {
  std::map<std::string, std::string> e;
  // Forest levels 2 to 15: queue on easy, on medium and hard, cannon records.
  struct Forest {
    // Medium and hard share the second queue.
    const char *easy, *other;
    int cannons;
  };
  // The first row is level 2, so level n is found at n - 2: level 15 reads the row at index 13,
  // the last of the 14. The loop bounds and the rows must change together, or the lookup runs past
  // the array.
  const Forest forest[] = {{"fire 1, bomb 1", "fire 1", 0},
                           {"fire 1, bomb 1", "fire 1", 0},
                           {"fire 1", "fire 1", 3},
                           {"fire 1, bomb 1", "fire 1", 3},
                           {"fire 1", "fire 1", 3},
                           {"", "", 3},
                           {"fire 1", "fire 1", 3},
                           {"fire 1", "fire 1", 3},
                           {"", "", 1},
                           {"bomb 2", "bomb 2", 2},
                           {"fire 1, bomb 1", "fire 1, bomb 1", 1},
                           {"fire 1, bomb 1", "fire 1, bomb 1", 1},
                           {"fire 2", "fire 2", 3},
                           {"bomb 2, fire 1", "bomb 3", 3}};
  for (int n = 2; n <= 15; ++n)
    for (const char* d : kDiffs) {
      std::string name = "new-forest-" + std::to_string(n) + "-" + d;
      const Forest& f = forest[n - 2];
      // The comparison goes through std::string so that it looks at the text and not at the
      // pointers.
      e[name] = ordinary(name, "forest", std::string(d) == "easy" ? f.easy : f.other, f.cannons);
    }
  // Written out in full because ordinary() knows only the single group {a1,2} and has no cheat
  // part.
  e["new-forest-new-tutorial"] =
      "type=0 map=levels-small/new-forest-new-tutorial.lua bg=game-backgrounds/forest.lua groups={a2,3}{c4a1}{c3a3} "
      "pg=1 pd=2.5 queue=[fire 1, bomb 1, powerball 1] cheat=special";

  // One row per level, with the columns in the order of kDiffs. An empty string means an empty
  // queue, which prints as "queue=[]".
  const char* const cave[15][3] = {
      {"fire 1", "fire 1", "bomb 1"},
      {"powerball 3", "powerball 2", "powerball 1"},
      {"fire 1, bomb 1", "fire 1, bomb 1", ""},
      {"powerball 3", "powerball 3", "powerball 2"},
      {"powerball 2, fire 1, bomb 1", "powerball 2, fire 1, bomb 1", "powerball 2"},
      {"multibomb 2, fire 1", "multibomb 2", "multibomb 2"},
      {"powerball 1, fire 1", "powerball 1, fire 1", "powerball 1"},
      {"multibomb 2", "multibomb 2", "multibomb 2"},
      {"powerball 1", "powerball 1", "powerball 2"},
      {"fire 1, powerball 2", "powerball 2", "powerball 2"},
      {"powerball 2", "powerball 2", "powerball 2"},
      {"teleport 2, powerball 1, multibomb 1", "teleport 2, powerball 1, multibomb 1",
       "teleport 1, powerball 1, bomb 1"},
      {"teleport 3", "teleport 3", "teleport 3"},
      {"fire 1, powerball 1, multibomb 1", "fire 1, powerball 1, multibomb 1, teleport 2", "multibomb 1, teleport 2"},
      {"powerball 2, teleport 3", "powerball 2, teleport 3", "powerball 2, teleport 3"}};
  for (int n = 1; n <= 15; ++n)
    for (int d = 0; d < 3; ++d) {
      std::string name = "new-cave-" + std::to_string(n) + "-" + kDiffs[d];
      // The last cave level has four cannon records, the others two.
      e[name] = ordinary(name, "cave", cave[n - 1][d], n == 15 ? 4 : 2);
    }

  // `queue` holds for all three difficulties unless `easy` or `hard` replaces it; a null pointer
  // means no replacement, and medium has no column since it always takes `queue`.
  struct City {
    int cannons;
    const char *queue, *easy, *hard;
  };
  const City city[] = {{2, "fire 1, powerball 1", nullptr, nullptr},
                       {3, "multibomb 1, teleport 1", "multibomb 2, teleport 1", nullptr},
                       {2, "powerball 1, balloon 3", nullptr, "balloon 3"},
                       {2, "fire 1, bomb 1, balloon 1", nullptr, nullptr},
                       {2, "powerball 2, balloon 2", nullptr, nullptr},
                       {2, "rocket 3", nullptr, nullptr},
                       {3, "multibomb 2, rocket 2", nullptr, nullptr},
                       {3, "teleport 2, balloon 2", nullptr, nullptr},
                       {3, "fire 1, powerball 1, teleport 1, balloon 1, rocket 1", nullptr, nullptr},
                       {3, "balloon 2, rocket 2", nullptr, nullptr},
                       {2, "steering 4", nullptr, nullptr},
                       {2, "balloon 1, rocket 1, steering 2", nullptr, nullptr},
                       {4, "balloon 1, rocket 1, steering 2", nullptr, nullptr},
                       {2, "powerball 1, multibomb 1, balloon 1, steering 2", nullptr, nullptr},
                       {3, "powerball 1, multibomb 1, portal 1, rocket 1, steering 2", nullptr, nullptr}};
  for (int n = 1; n <= 15; ++n)
    for (int d = 0; d < 3; ++d) {
      const City& c = city[n - 1];
      std::string name = "new-city-" + std::to_string(n) + "-" + kDiffs[d];
      // For level 3, hard (d = 2) takes its own "balloon 3", while easy finds a null entry and
      // falls back to "powerball 1, balloon 3". The null tests matter, since a std::string must
      // not be built from a null pointer.
      const char* q = d == 0 && c.easy ? c.easy : d == 2 && c.hard ? c.hard : c.queue;
      e[name] = ordinary(name, "city", q, c.cannons);
    }

  // These sets have no difficulties, so there is one queue per level, and level n reads entry n -
  // 1.
  const char* const moon[] = {"fire 1",
                              "fire 1",
                              "powerball 2",
                              "powerball 3, rocket 1",
                              "bomb 3",
                              "bomb 3",
                              "steering 4",
                              "balloon 2, fire 1, rocket 1",
                              "balloon 2, multibomb 2",
                              "multibomb 3",
                              "multibomb 3, teleport 2",
                              "rocket 3",
                              "teleport 3",
                              "teleport 1, powerball 1, steering 1",
                              "multibomb 1, rocket 1, steering 1",
                              "fire 1, bomb 1, steering 1",
                              "powerball 4"};
  const char* const newMoon[] = {"bomb 1, fire 1",
                                 "bomb 2",
                                 "rocket 3",
                                 "powerball 1, rocket 1",
                                 "bomb 1, powerball 1, rocket 1",
                                 "powerball 3",
                                 "multibomb 1, teleport 1",
                                 "multibomb 1, rocket 1",
                                 "bomb 1, rocket 1, steering 1",
                                 "powerball 1, rocket 1, steering 1",
                                 "fire 1, powerball 1, teleport 1",
                                 "rocket 1, steering 1, teleport 1",
                                 "powerball 3",
                                 "fire 1, multibomb 1, rocket 1",
                                 "powerball 1, rocket 1, teleport 1"};
  const char* const tropics[] = {"fire 1, powerball 1",
                                 "fire 1, bomb 1",
                                 "powerball 1, rocket 1",
                                 "fire 1, rocket 1",
                                 "powerball 1, multibomb 1",
                                 "fire 1, bomb 1, rocket 1",
                                 "fire 1, multibomb 1, steering 1",
                                 "fire 3",
                                 "rocket 3",
                                 "fire 1, rocket 1, steering 1",
                                 "rocket 1, steering 1, teleport 1",
                                 "fire 1, steering 1, teleport 1"};
  for (int n = 1; n <= 17; ++n)
    e["moon-" + std::to_string(n)] = ordinary("moon-" + std::to_string(n), "moon", moon[n - 1], 3);
  for (int n = 1; n <= 15; ++n)
    e["new-moon-" + std::to_string(n)] = ordinary("new-moon-" + std::to_string(n), "moon", newMoon[n - 1], 3);
  // The four scale levels differ in name and map only.
  for (int n = 1; n <= 4; ++n)
    e["scale-test-" + std::to_string(n)] =
        ordinary("scale-test-" + std::to_string(n), "moon", "powerball 1, rocket 1, teleport 1", 3);
  // The tropics levels use the forest background, not one of their own.
  for (int n = 1; n <= 12; ++n)
    e["tropics-" + std::to_string(n)] = ordinary("tropics-" + std::to_string(n), "forest", tropics[n - 1], 3);

  const std::string forestBg = " bg=game-backgrounds/forest.lua";
  // The one level here whose map bears another level's name: it puts the moon background behind
  // the easy map of forest level 1.
  e["new-moon-test"] =
      "type=0 map=levels-small/new-forest-1-easy.lua bg=game-backgrounds/moon.lua groups={c1a1,2} pg=1 pd=1.5 "
      "queue=[fire 1]";
  // Forest level 1 stands outside the table above because its group also names a cannon and its
  // preview lasts 1.5 seconds instead of 2.5.
  for (const char* d : kDiffs)
    e[std::string("new-forest-1-") + d] = "type=0 map=levels-small/new-forest-1-" + std::string(d) + ".lua" + forestBg +
                                          " groups={c1a1,2} pg=1 pd=1.5 queue=[fire 1]";
  // No "pg" or "pd" part: this definition must not set a preview at all.
  e["new-forest-1-new"] =
      "type=0 map=levels-small/new-forest-1-new.lua" + forestBg + " groups={c1a1,2} queue=[fire 1] cannons=(1,1)(1,1)";
  // There is no queue part here, while the third tutorial must hold an empty queue.
  e["new-forest-tutorial"] =
      "type=0 map=levels-small/new-forest-tutorial.lua" + forestBg + " groups={a1,2} pg=1 pd=2.5 cheat=off";
  e["new-forest-tutorial-2"] = "type=0 map=levels-small/new-forest-tutorial-2.lua" + forestBg +
                               " groups={a1,2} pg=1 pd=2.5 queue=[fire 1] cheat=off";
  e["new-forest-tutorial-3"] = "type=0 map=levels-small/new-forest-tutorial-3.lua" + forestBg +
                               " groups={a1,2} pg=1 pd=2.5 queue=[] cheat=special";
  e["test-3"] = "type=0 map=levels-small/test-3.lua" + forestBg + " groups={c1} pg=1 pd=0.5 queue=[]";
  return e;
}

// What belongs to one mansion alone. `groups`, `cannons` and `cheat` are already in the notation
// of describe() and are pasted into the expected line as they stand.
struct Mansion {
  const char *world, *mat, *groups, *cannons, *cheat;
  int previewGroup;
  const char* torches;  // layer entry: points
};
// Four worlds by three materials give 12 mansions. Most rows look alike; the cave stick mansion
// has two groups and previews the second, and the city stick mansion numbers its cannon records
// from 1 to 9.
const Mansion kMansions[] = {
    {"forest", "straw", "{a1,2}", "(1,1)(1,1)(1,1)(1,1)(1)", "special", 1, "2: 900,1040 1100,1760 120,340"},
    {"forest", "stick", "{a1,2}", "(1,1)(1,1)(1,1)(1,1)(1,1)(1,1)(1,1)(1,1)", "mansion", 1,
     "2: 125,240 1200,240 0,1640 1225,1640"},
    {"forest", "brick", "{a1,2}", "(1,1)(1,1)(1,1)(1,1)(1,1)", "mansion", 1, "2: 400,640 1060,2000 -220,2075"},
    {"cave", "straw", "{a1,2}", "(1,1)(1,1)(1,1)(1,1)(1,1)", "mansion", 1, "3: 400,940 1090,1800 1090,940"},
    {"cave", "stick", "{a1}{a3,7}", "(1,1)(1,1)(1,1)(1,1)(1,1)", "mansion", 2, "2: 125,240 1200,240 0,1640 1225,1640"},
    {"cave", "brick", "{a1,2}", "(1,1)(1,1)(1,1)(1,1)(1)", "mansion", 1, "2: 400,640 1060,2000 -220,2075"},
    {"city", "straw", "{a1,2}", "(1,1)(1,1)(1,1)(1,1)(1)", "mansion", 1, "3: 400,940 1090,1800 1090,940"},
    {"city", "stick", "{a1,2}", "(1,2)(3,4)(5,6)(7,8)(9)(9)(9)(9)", "mansion", 1,
     "2: 125,240 1200,240 0,1640 1225,1640"},
    {"city", "brick", "{c1a1,2}", "(1,1)(1,1)(1,1)(1,1)(1)", "mansion", 1, "2: 400,640 1060,2000 -220,2075"},
    {"moon", "straw", "{a1,2}", "(1,1)(1,1)(1,1)(1,1)(1)", "special", 1, "2: 900,1040 1100,1760 120,340"},
    {"moon", "stick", "{a1,2}", "(1,1)(1,1)(1,1)(1,1)(1,1)(1,1)(1,1)(1,1)", "mansion", 1,
     "2: 125,240 1200,240 0,1640 1225,1640"},
    {"moon", "brick", "{a1,2}", "(1,1)(1,1)(1,1)(1,1)(1,1)", "mansion", 1, "2: 400,640 1060,2000 -220,2075"},
};

// What all mansions of one material share, whatever their world.
struct MaterialFacts {
  const char* layers;  // name/xParallax, back to front
  // Red, green and blue from 0 to 255; the definitions hold them divided by 255.
  int clear[3];
  int rows;
  double gradientY;
};
// Keyed by the `mat` of a Mansion. The lookups use at(), which throws for a material not listed
// here.
const std::map<std::string, MaterialFacts> kMaterials = {
    {"brick", {"bgWindows/0.3 mg/0.4 fg/1", {126, 127, 135}, 9, -1049.6}},
    {"stick", {"bgWindows/0.3 wood panels/0.4 trees/1 levels/1", {122, 132, 108}, 8, -768}},
    {"straw", {"bgWindows/0.3 mg/0.4 pillars/1 fg/1", {88, 119, 111}, 8, -1203.2}},
};

struct Definitions : ::testing::Test {
  lua::Runtime rt;
  // The constants must be in the runtime before the first definition runs. GoogleTest builds a new
  // fixture for each test, so every test starts with its own runtime.
  Definitions() { game::installGameConstants(rt); }

  Value run(const std::string& name, bool lowEnd = false) {
    lua::TableRef env = rt.newContentEnvironment();
    // Set before the file runs, so that the definition can read it while it loads. decorate() does
    // not set it in the environment it gives the script.
    env.set("LOW_END_DEVICE", Value(lowEnd));
    auto results = rt.runFile("game-levels/" + name + ".lua", env);
    EXPECT_FALSE(results.empty()) << name;
    // ASSERT cannot be used in a function that returns a value, so an empty result is reported
    // above and a default Value is returned instead of reading past the end.
    return results.empty() ? Value() : results[0];
  }

  // Runs a mansion's decoration script in an environment whose factories write what they are
  // asked to do into `calls`.
  std::vector<std::string> decorate(const Value& def) {
    lua::TableRef env = rt.newContentEnvironment();
    // recorder() answers any method name with a function that logs "kind:method" and its arguments
    // without the object itself, so grid:setRow(1, 3) is kept as "grid:setRow 1 3". Its __tostring
    // lets a recorder passed as an argument print as its kind, as in "sprite:setDeck deck".
    // Counting with select("#") keeps nil arguments in the text. resTexture() hands back the path,
    // so the deck call shows which texture it was given.
    rt.runString(R"(
      calls = {}
      local function say(...)
        local parts = {}
        for i = 1, select("#", ...) do parts[i] = tostring((select(i, ...))) end
        calls[#calls + 1] = table.concat(parts, " ")
      end
      local function recorder(kind)
        return setmetatable({}, { __index = function(_, method)
          return function(_, ...) say(kind .. ":" .. method, ...) end
        end, __tostring = function() return kind end })
      end
      function loadRig(name, layer, x, y) say("rig", name, layer, x, y) end
      function resTexture(path) say("texture", path) return path end
      function newGrid(...) say("newGrid", ...) return recorder("grid") end
      function newQuadDeck(texture, n) say("newQuadDeck", texture, n) return recorder("deck") end
      function makeSprite() say("makeSprite") return recorder("sprite") end
    )",
                 "fakes", env);
    std::vector<Value> layers;
    // Plain strings serve as layers because the recorders only print them. Five are enough for the
    // longest layer list, four named layers and the main one.
    for (int i = 1; i <= 5; ++i) layers.emplace_back("layer" + std::to_string(i));
    auto layerList = lua::Table::make();
    layerList->array = layers;
    const lua::FunctionRef& script = def.field("backgroundData").field("script").asFunction();
    // The environment has to be swapped before the call, so that the script's global names lead to
    // the recording functions defined above.
    script.setEnvironment(env);
    script.call({Value(layerList)});
    std::vector<std::string> out;
    // Held in a local so that the table stays alive while the loop walks its array.
    const Value calls = env.get("calls");
    for (const auto& v : calls.asTable().array) out.push_back(v.asString());
    return out;
  }
};

TEST_F(Definitions, EverySmallLevelHoldsTheValuesOfItsSet) {
  auto expected = expectedSmallLevels();
  // 42 + 1 forest, 45 cave, 45 city, 17 + 15 moon, 4 scale, 12 tropics and 9 single levels make
  // 190. Two entries under one name would lower the count.
  ASSERT_EQ(expected.size(), 190u);
  // EXPECT lets the loop go on, so one run shows every level that differs.
  for (const auto& [name, line] : expected) EXPECT_EQ(describe(run(name)), line) << name;
}

TEST_F(Definitions, TheFolderHoldsExactlyTheShippedFilesAndTheTwoLists) {
  std::set<std::string> want;
  for (const auto& [name, line] : expectedSmallLevels()) want.insert(name);
  for (const auto& m : kMansions) want.insert(std::string(m.world) + "-mansion-" + m.mat);
  want.insert("test-list");
  want.insert("test-list-2");
  std::set<std::string> have;
  // The path is relative, so the test must run from the directory that holds game-levels;
  // otherwise the iterator throws.
  for (const auto& f : std::filesystem::directory_iterator("game-levels"))
    if (f.path().extension() == ".lua") have.insert(f.path().stem().string());
  // Comparing whole sets catches a stray file as well as an absent one.
  EXPECT_EQ(have, want);
  // 190 small levels, 12 mansions and the 2 lists.
  EXPECT_EQ(want.size(), 204u);
}

TEST_F(Definitions, TheMansionsHoldTheirMaterialsBackgroundAndTheirOwnPreview) {
  for (const auto& m : kMansions) {
    std::string name = std::string(m.world) + "-mansion-" + m.mat;
    SCOPED_TRACE(name);
    Value d = run(name);
    const MaterialFacts& f = kMaterials.at(m.mat);
    EXPECT_EQ(d.field("levelType").asNumber(), 1);
    EXPECT_EQ(d.field("tiledFile").asString(), "resources/build/tilemap-lua-files/levels-big/" + name + ".lua");
    // The background must be inline and not name a file, which is also why the expected line below
    // has no "bg" part.
    EXPECT_TRUE(d.field("backgroundDataFile").isNil());
    const Value& bg = d.field("backgroundData");
    EXPECT_EQ(bg.field("xOffset").asNumber(), 0);
    EXPECT_EQ(bg.field("yOffset").asNumber(), -300);
    EXPECT_EQ(bg.field("musicFile").asString(), "resources/sound/musicMansion.ogg");
    EXPECT_TRUE(bg.field("tiledFile").isNil());
    EXPECT_TRUE(bg.field("FXLayerInsert").isNil());
    EXPECT_TRUE(bg.field("ambientSounds").isNil());
    std::string layers;
    const auto& list = bg.field("layers").asTable().array;
    // The last entry is left out because it is the main layer, checked on its own below. Writing i
    // + 1 < size() also holds for an empty list, where size() - 1 would wrap around.
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
      const Value& l = list[i];
      EXPECT_TRUE(l.field("xRepeat").asBoolean());
      EXPECT_FALSE(l.field("yRepeat").asBoolean());
      EXPECT_EQ(l.field("yParallax").asNumber(), 1);
      EXPECT_TRUE(l.field("skyShade").isNil() && l.field("backShade").isNil() && l.field("foreShade").isNil());
      // Builds the notation of MaterialFacts, for example "bgWindows/0.3 mg/0.4 fg/1" for brick.
      layers += (layers.empty() ? "" : " ") + l.field("name").asString() + "/" + num(l.field("xParallax").asNumber());
    }
    EXPECT_EQ(layers, f.layers);
    // back() on an empty vector is undefined, so the test stops here if there are no layers.
    ASSERT_FALSE(list.empty());
    EXPECT_TRUE(list.back().field("main").asBoolean());
    // The main entry only marks a place in the order: it may hold no field besides "main".
    EXPECT_EQ(list.back().asTable().size(), 1u);
    const auto& clear = d.field("clearColor").asTable().array;
    ASSERT_EQ(clear.size(), 4u);
    // EXPECT_DOUBLE_EQ allows a few units of rounding in the last place, as the value is a
    // quotient such as 126 / 255.
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(clear[i].asNumber(), f.clear[i] / 255.0);
    EXPECT_EQ(clear[3].asNumber(), 1);
    EXPECT_EQ(describe(d), "type=1 map=levels-big/" + name + ".lua groups=" + m.groups +
                               " pg=" + std::to_string(m.previewGroup) + " pd=3 queue=[] cannons=" + m.cannons +
                               " cheat=" + m.cheat);
  }
}

TEST_F(Definitions, AMansionScriptLightsItsTorchesAndLaysTheGradientBehindTheWindows) {
  for (const auto& m : kMansions) {
    std::string name = std::string(m.world) + "-mansion-" + m.mat;
    SCOPED_TRACE(name);
    const MaterialFacts& f = kMaterials.at(m.mat);
    // Built in the order in which the script must make its calls; the vectors are compared element
    // by element, so a changed order fails too.
    std::vector<std::string> want;
    std::string torches = m.torches;
    // For "2: 900,1040 1100,1760" the text before the colon gives "layer2".
    std::string layer = "layer" + torches.substr(0, torches.find(':'));
    std::istringstream points(torches.substr(torches.find(':') + 1));
    // The extraction skips the blank after the colon and yields one point at a time: "900,1040"
    // becomes "rig background-torch layer2 900 1040". The numbers stay text, so negative ones need
    // no special care.
    for (std::string p; points >> p;)
      want.push_back("rig background-torch " + layer + " " + p.substr(0, p.find(',')) + " " +
                     p.substr(p.find(',') + 1));
    want.push_back("newGrid 1 " + std::to_string(f.rows) + " 256 512");
    // Rows 1 and 2 take quad 3, row 3 takes quad 2, and the rest take quad 1: with 8 rows the loop
    // below adds rows 4 to 8.
    want.push_back("grid:setRow 1 3");
    want.push_back("grid:setRow 2 3");
    want.push_back("grid:setRow 3 2");
    for (int r = 4; r <= f.rows; ++r) want.push_back("grid:setRow " + std::to_string(r) + " 1");
    want.push_back("grid:setRepeat true false");
    want.push_back("texture resources/mansion_gradient.png");
    want.push_back("newQuadDeck resources/mansion_gradient.png 3");
    for (int i = 1; i <= 3; ++i) want.push_back("deck:setRect " + std::to_string(i) + " 0 0 256 512");
    // In 64ths of the texture's height, quad 3 covers 62 to 63, quad 2 runs from 63 down to 1, and
    // quad 1 covers 1 to 2. The quads thus meet at 63 and at 1, with thin strips on either side of
    // the full gradient.
    want.push_back("deck:setUVRect 1 0 0.015625 1 0.03125");
    want.push_back("deck:setUVRect 2 0 0.984375 1 0.015625");
    want.push_back("deck:setUVRect 3 0 0.96875 1 0.984375");
    for (const char* c : {"makeSprite", "sprite:setDeck deck", "sprite:setGrid grid", "sprite:setLayer layer1",
                          "sprite:setColor 1 1 1 1", "sprite:setPriority 10"})
      want.push_back(c);
    // num() rounds to six significant digits, so a new gradientY needs no more than that to match
    // the script's own text.
    want.push_back("sprite:setLoc 0 " + num(f.gradientY));
    // The two lists differ only in the final call: a low-end device still builds the whole sprite
    // and then hides it.
    std::vector<std::string> shown = want, hidden = want;
    shown.push_back("sprite:setVisible true");
    hidden.push_back("sprite:setVisible false");
    EXPECT_EQ(decorate(run(name, false)), shown);
    EXPECT_EQ(decorate(run(name, true)), hidden);
  }
}

TEST_F(Definitions, TheTestListsNameDefinitionsThatExist) {
  lua::TableRef env = rt.newContentEnvironment();
  // The array is copied, so it stays valid after the results of runFile() are gone.
  const auto one = rt.runFile("game-levels/test-list.lua", env)[0].asTable().array;
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].asString(), "game-levels/new-city-12-med.lua");
  auto two = rt.runFile("game-levels/test-list-2.lua", env)[0].asTable().array;
  std::set<std::string> kinds;
  for (const auto& p : two) {
    EXPECT_TRUE(std::filesystem::exists(p.asString())) << p.asString();
    // Cuts "game-levels/" (12 characters) from the front and ".lua" (4) from the end, hence size -
    // 16: the 31 characters of "game-levels/new-city-12-med.lua" leave the 15 of
    // "new-city-12-med". run() adds both parts again.
    Value d = run(p.asString().substr(12, p.asString().size() - 16));
    std::string n = p.asString();
    // A path that names none of the first three worlds is counted as moon.
    std::string world = n.find("forest") != std::string::npos ? "forest"
                        : n.find("cave") != std::string::npos ? "cave"
                        : n.find("city") != std::string::npos ? "city"
                                                              : "moon";
    kinds.insert(world + (d.field("levelType").asNumber() == 1 ? "-big" : "-small"));
  }
  // The list must reach all eight pairs of world and size at least once; being a set, it does not
  // mind repeats.
  EXPECT_EQ(kinds, (std::set<std::string>{"forest-small", "forest-big", "cave-small", "cave-big", "city-small",
                                          "city-big", "moon-small", "moon-big"}));
}

}  // namespace
