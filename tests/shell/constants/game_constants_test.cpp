// The game constants as content files see them, and the SD_ sprite indices in Lua and C++.
#include "shell/constants/game_constants.hpp"

#include <gtest/gtest.h>

#include "code/res/sprite_decks.hpp"
#include "lua/runtime.hpp"
#include "shell/constants/game_constants_lua.hpp"
#include "support/res_fixture.hpp"

namespace {

// Runs a Lua script and C++ checks over the same constants, so that both sides are held to the
// same numbers. Each test that needs Lua builds its own runtime and installs the globals before it
// reads them. The constants need no files on disk, while the sprite indices come from generated
// content, and their test is skipped when that is absent.
TEST(ResGameConstants, ContentFilesReadThemAsGlobals) {
  lua::Runtime rt;
  game::installGameConstants(rt);
  auto r = rt.runString(R"(
    return POWER_MULTI_BOMB, PHYSICS_CATEGORY_OBSTACLE_HARD, PHYSICS_MASK_PORK, XPLEVEL_NAME[XPLEVEL_CAP],
           #XPLEVELUP, XPLEVELUP[17], extraNodeData.cave.mansions[3], LEVEL_STATE_E_RANK, BOOTY_TYPES,
           OVERWORLD_NODE_TYPE_STORE, GEM_JUMBO_SCORE, TUTORIAL_ROCKET, LEVEL_TYPE_BIG)",
                        "constants", rt.globals());
  // The script's values come back in the order listed, so r[i] is its i-th expression counted from
  // 0; a shorter list must stop here, before the indexing below runs past its end.
  ASSERT_EQ(r.size(), 13u);
  EXPECT_EQ(r[0].asNumber(), 11);
  EXPECT_EQ(r[1].asNumber(), 12);
  EXPECT_EQ(r[2].asNumber(), 513);
  EXPECT_EQ(r[3].asString(), "Big Bad Wolf");
  EXPECT_EQ(r[4].asNumber(), 17);
  EXPECT_EQ(r[5].asNumber(), 800000);
  EXPECT_EQ(r[6].asNumber(), 18);
  EXPECT_EQ(r[7].asNumber(), 9);
  EXPECT_EQ(r[8].asNumber(), 9);
  EXPECT_EQ(r[9].asNumber(), 3);
  EXPECT_EQ(r[10].asNumber(), 1500);
  EXPECT_EQ(r[11].asNumber(), 11);
  EXPECT_EQ(r[12].asNumber(), 1);
}

TEST(ResGameConstants, CategoriesMasksAndLevels) {
  using namespace game;
  // Each category is the bits of its types (bit n of a type is 1 << (n - 1)).
  auto bits = [](std::initializer_list<int> types) {
    int v = 0;
    // Types count from 1, so types 3 and 4 give 4 + 8 = 12, and types 1 and 10 give 1 + 512 = 513.
    for (int t : types) v |= 1 << (t - 1);
    return v;
  };
  EXPECT_EQ(PHYSICS_CATEGORY_OBSTACLE_HARD, bits({PHYSICS_TYPE_OBSTACLE, PHYSICS_TYPE_OBSTACLE_HARD}));
  EXPECT_EQ(PHYSICS_CATEGORY_EXPLOSION, bits({PHYSICS_TYPE_OBSTACLE, PHYSICS_TYPE_OBSTACLE_HARD, PHYSICS_TYPE_ENEMY}));
  EXPECT_EQ(PHYSICS_MASK_PORK, bits({PHYSICS_TYPE_BOUNDARY, PHYSICS_TYPE_CEILING}));
  // A Box2D pair collides when each mask holds the other's category: pork meets boundaries only.
  auto collide = [](int ca, int ma, int cb, int mb) { return (ca & mb) != 0 && (cb & ma) != 0; };
  EXPECT_TRUE(collide(PHYSICS_CATEGORY_PORK, PHYSICS_MASK_PORK, PHYSICS_CATEGORY_BOUNDARY, PHYSICS_MASK_BOUNDARY));
  EXPECT_FALSE(collide(PHYSICS_CATEGORY_PORK, PHYSICS_MASK_PORK, PHYSICS_CATEGORY_WOLF, PHYSICS_MASK_WOLF));
  EXPECT_FALSE(collide(PHYSICS_CATEGORY_PORK, PHYSICS_MASK_PORK, PHYSICS_CATEGORY_ENEMY, PHYSICS_MASK_ENEMY));
  EXPECT_EQ(xpLevelFor(0), 1);
  EXPECT_EQ(xpLevelFor(4999), 1);
  // A threshold belongs to the level it opens: 4999 is still level 1 and 5000 is already level 2.
  // Beyond the last threshold, 800000, the level stays at the cap.
  EXPECT_EQ(xpLevelFor(5000), 2);
  EXPECT_EQ(xpLevelFor(799999), 17);
  EXPECT_EQ(xpLevelFor(800000), XPLEVEL_CAP);
  EXPECT_EQ(xpLevelFor(1e9), XPLEVEL_CAP);
}

TEST(ResSpriteIndices, LuaGlobalsAndCppConstantsAgree) {
  if (!restest::haveGeneratedContent()) GTEST_SKIP() << "resources/build is missing (run scripts/build-content)";
  restest::InRoot root;
  lua::Runtime rt;
  ASSERT_TRUE(game::installSpriteIndices(rt));
  EXPECT_EQ(rt.global("SD_GAMEPLAY_WOLFHEAD").asNumber(), 13);
  EXPECT_EQ(rt.global("SD_CHEAT_LIGHT5").asNumber(), 0);
  EXPECT_EQ(rt.global("SD_BOARD_ACHIEVEMENTS_TAB_ACTIVE").asNumber(), 10);
#ifdef PELLOQUIN_HAVE_SPRITE_INDICES
  EXPECT_EQ(rt.global("SD_GAMEPLAY_HUD_LIVES_BACK").asNumber(), SD_GAMEPLAY_HUD_LIVES_BACK);
  EXPECT_EQ(rt.global("SD_CHEAT2_PANEL_TOP").asNumber(), SD_CHEAT2_PANEL_TOP);
#endif
  // A missing index file is reported by a false result.
  EXPECT_FALSE(game::installSpriteIndices(rt, "resources/build/no-such-file.lua"));
}

}  // namespace
