// The four prototype worlds: branching maps in the earlier key set that nothing loads. Each runs
// as data, and its links come in pairs but for the two one-way returns to node 1.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "lua/runtime.hpp"
#include "shell/constants/game_constants.hpp"
#include "shell/constants/game_constants_lua.hpp"
#include "shell/worlds/world_definition.hpp"

namespace {

// These are the keys a node keeps its links under. Going through all four on each node meets a
// paired link twice, once from either end.
const char* const kDirs[4] = {"up", "down", "left", "right"};
// Whatever is not up, down or left falls through to "left", so the argument must be one of kDirs.
const char* opposite(const std::string& d) {
  return d == "up" ? "down" : d == "down" ? "up" : d == "left" ? "right" : "left";
}

TEST(PrototypeWorlds, LinksComeInPairsButForTheOneWayReturns) {
  struct Case {
    const char* name;
    std::size_t nodes, levels;
    // {13, 1} says that node 13 leads to node 1 and that node 1 holds no link back in the opposite
    // direction.
    std::map<int, int> oneWay;  // from -> to
  };
  for (const Case& c : {Case{"alpine", 16, 8, {}}, Case{"moon", 12, 0, {}}, Case{"orchard", 13, 8, {{13, 1}}},
                        Case{"sewer", 17, 8, {{17, 1}}}}) {
    // Each world gets a new runtime, so a global set by one world file cannot reach the next.
    lua::Runtime rt;
    game::installGameConstants(rt);
    const std::string file = std::string(PELLOQUIN_SOURCE_DIR) + "/game-worlds/" + c.name + ".lua";
    auto r = rt.runFile(file, rt.newContentEnvironment());
    ASSERT_FALSE(r.empty()) << c.name;
    const lua::Value& w = r[0];
    EXPECT_EQ(w.field("tiledMapFile").asString(), std::string("../tilemaps/worlds/") + c.name + ".lua");
    EXPECT_TRUE(w.field("name").isNil());
    const auto& nodes = w.field("nodes").asTable().array;
    ASSERT_EQ(nodes.size(), c.nodes) << c.name;
    std::size_t levels = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      // Node numbers count from 1 as in Lua, while the C++ array counts from 0: nodes[0] is node
      // 1.
      const int id = static_cast<int>(i) + 1;
      if (nodes[i].field("level").isString()) {
        EXPECT_EQ(nodes[i].field("level").asString(), "forest-1.lua");
        ++levels;
      }
      for (const char* d : kDirs) {
        const lua::Value& link = nodes[i].field(d);
        if (link.isNil()) continue;
        const int to = static_cast<int>(link.field("goto").asNumber());
        const lua::Value& back = nodes[static_cast<std::size_t>(to) - 1].field(opposite(d));
        const bool oneWay = c.oneWay.count(id) && c.oneWay.at(id) == to;
        // The comparison works both ways: a missing return that is not listed fails, and so does a
        // listed one-way link that has a return.
        EXPECT_EQ(back.isNil(), oneWay) << c.name << " " << id << " " << d;
        if (!back.isNil()) {
          EXPECT_EQ(static_cast<int>(back.field("goto").asNumber()), id) << c.name << " " << id << " " << d;
          // -1 stands for an absent anim, so two links without one agree, while an explicit 0
          // against an absent one does not.
          auto anim = [](const lua::Value& l) {
            return l.field("anim").isNumber() ? l.field("anim").asNumber() : -1.0;
          };
          EXPECT_EQ(anim(back), anim(link)) << c.name << " " << id << " " << d;
        }
      }
    }
    EXPECT_EQ(levels, c.levels) << c.name;
    // The world map cannot read them: they have no name.
    EXPECT_THROW(game::worlds::readWorldDefinition(rt, file), game::worlds::WorldFileError) << c.name;
  }
}

}  // namespace
