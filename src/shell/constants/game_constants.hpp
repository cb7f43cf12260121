#pragma once
// The game-wide constants: level and node kinds, map moves, node states, wolf powers, treasure
// contents, collision types, categories and masks, score values, tutorial ids, the wolf's
// experience levels and the mansion nodes of each world. Content files read the same names as Lua
// globals (game_constants_lua.hpp); the values are part of the content format.
//
// The node types, the first node states and XPLEVELUP live with the game state (state_constants).
#include <array>
#include <string_view>

#include "shell/state_constants.hpp"

namespace game {

// Level types (`levelType` of a level definition).
inline constexpr int LEVEL_TYPE_SMALL = 0;
inline constexpr int LEVEL_TYPE_BIG = 1;

// Map moves (`anim` of a world link; a link without one walks).
inline constexpr int OVERWORLD_MOVE_TYPE_WALK = 0;
inline constexpr int OVERWORLD_MOVE_TYPE_JUMP = 1;
inline constexpr int OVERWORLD_MOVE_TYPE_FLIP = 2;
inline constexpr int OVERWORLD_MOVE_TYPE_FLOAT = 3;
inline constexpr int OVERWORLD_MOVE_TYPE_WARP = 4;

// Node states beyond the completed ones: defined, never stored or read.
inline constexpr int LEVEL_STATE_A_RANK = 5;
inline constexpr int LEVEL_STATE_B_RANK = 6;
inline constexpr int LEVEL_STATE_C_RANK = 7;
inline constexpr int LEVEL_STATE_D_RANK = 8;
inline constexpr int LEVEL_STATE_E_RANK = 9;

// Wolf powers (0: none).
inline constexpr int POWER_CAFFEINE = 1;
inline constexpr int POWER_FLAME = 2;
inline constexpr int POWER_FLOAT = 3;
inline constexpr int POWER_SHOCK = 4;
inline constexpr int POWER_BALL = 5;
inline constexpr int POWER_POOF = 6;
inline constexpr int POWER_ROCKET = 7;
inline constexpr int POWER_STEERING = 8;
inline constexpr int POWER_BOMB = 9;
inline constexpr int POWER_WAVE = 10;
inline constexpr int POWER_MULTI_BOMB = 11;
inline constexpr int MAX_CAFFEINE_BOUNCES = 7;

// Treasure contents; the random kinds draw uniformly over contiguous ranges of these values.
inline constexpr int BOOTY_ANYTHING_RANDOM = 1;
inline constexpr int BOOTY_COIN_RANDOM = 2;
inline constexpr int BOOTY_COIN_10 = 3;
inline constexpr int BOOTY_COIN_20 = 4;
inline constexpr int BOOTY_COIN_50 = 5;
inline constexpr int BOOTY_GEM_RANDOM = 6;
inline constexpr int BOOTY_GEM_SMALL = 7;
inline constexpr int BOOTY_GEM_MED = 8;
inline constexpr int BOOTY_GEM_LARGE = 9;
inline constexpr int BOOTY_TYPES = 9;

// Physics object states of breakable blocks and armoured pigs.
inline constexpr int PHYSICS_OBSTACLE_STATE_NORMAL = 0;
inline constexpr int PHYSICS_OBSTACLE_STATE_CRACKED = 1;

// Collision types: bit numbers counted from 1, tested with bit::isSet on a fixture's category.
inline constexpr int PHYSICS_TYPE_BOUNDARY = 1;
inline constexpr int PHYSICS_TYPE_WOLF = 2;
inline constexpr int PHYSICS_TYPE_OBSTACLE = 3;
inline constexpr int PHYSICS_TYPE_OBSTACLE_HARD = 4;
inline constexpr int PHYSICS_TYPE_ENEMY = 5;
inline constexpr int PHYSICS_TYPE_PORK = 6;
inline constexpr int PHYSICS_TYPE_BIRD = 7;
inline constexpr int PHYSICS_TYPE_POWERUP = 8;
inline constexpr int PHYSICS_TYPE_BOMB = 9;
inline constexpr int PHYSICS_TYPE_CEILING = 10;

// Collision categories and masks (16-bit Box2D filter bits).
inline constexpr int PHYSICS_CATEGORY_BOUNDARY = 0x0001;
inline constexpr int PHYSICS_CATEGORY_WOLF = 0x0002;
inline constexpr int PHYSICS_CATEGORY_OBSTACLE = 0x0004;
inline constexpr int PHYSICS_CATEGORY_OBSTACLE_HARD = 0x000C;  // a hard obstacle is an obstacle too
inline constexpr int PHYSICS_CATEGORY_ENEMY = 0x0010;
inline constexpr int PHYSICS_CATEGORY_PORK = 0x0020;
inline constexpr int PHYSICS_CATEGORY_BIRD = 0x0040;
inline constexpr int PHYSICS_CATEGORY_POWERUP = 0x0080;
inline constexpr int PHYSICS_CATEGORY_BOMB = 0x0100;
inline constexpr int PHYSICS_CATEGORY_CEILING = 0x0200;
inline constexpr int PHYSICS_CATEGORY_EXPLOSION = 0x001C;  // obstacle, hard obstacle and enemy
inline constexpr int PHYSICS_CATEGORY_NONE = 0x0000;
inline constexpr int PHYSICS_CATEGORY_ALL = 0xFFFF;
inline constexpr int PHYSICS_MASK_BOUNDARY = 0xFFFF;
inline constexpr int PHYSICS_MASK_WOLF = 0xFFFF;
inline constexpr int PHYSICS_MASK_OBSTACLE = 0xFFFF;
inline constexpr int PHYSICS_MASK_ENEMY = 0xFFFF;
inline constexpr int PHYSICS_MASK_FALLING_OBSTACLE = 0x001F;
inline constexpr int PHYSICS_MASK_PORK = 0x0201;  // boundaries and ceilings only
inline constexpr int PHYSICS_MASK_BIRD = 0x0002;
inline constexpr int PHYSICS_MASK_POWERUP = 0x0002;
inline constexpr int PHYSICS_MASK_EXPLOSION = 0x001C;

// Score values.
inline constexpr int HAY_SCORE_VALUE = 50;
inline constexpr int ICE_SMALL_SCORE_VALUE = 200;
inline constexpr int ICE_BIG_SCORE_VALUE = 250;
inline constexpr int PLANK_SHORT_SCORE_VALUE = 100;
inline constexpr int PLANK_LONG_SCORE_VALUE = 150;
inline constexpr int BRICK_SCORE_VALUE = 300;
inline constexpr int CINDERBLOCK_SCORE_VALUE = 500;
inline constexpr int CRATE_SMALL_SCORE_VALUE = 250;
inline constexpr int CRATE_BIG_SCORE_VALUE = 500;
inline constexpr int CRATE_FRAIL_SCORE_VALUE = 100;
inline constexpr int CRATE_GRATE_SCORE_VALUE = 250;
inline constexpr int PIG_SCORE_VALUE = 1000;
inline constexpr int GEM_SMALL_SCORE = 250;
inline constexpr int GEM_MED_SCORE = 500;
inline constexpr int GEM_LARGE_SCORE = 750;
inline constexpr int GEM_JUMBO_SCORE = 1500;

// Tutorial card ids (keys of the game state's `tutorials`).
inline constexpr int TUTORIAL_SHOOTING = 1;
inline constexpr int TUTORIAL_MULTICANNON = 2;
inline constexpr int TUTORIAL_FIRE = 3;
inline constexpr int TUTORIAL_BALLOONS = 4;
inline constexpr int TUTORIAL_BOMB = 5;
inline constexpr int TUTORIAL_MULTIBOMB = 6;
inline constexpr int TUTORIAL_CHEAT = 7;
inline constexpr int TUTORIAL_QUEUE = 8;
inline constexpr int TUTORIAL_POOF = 9;
inline constexpr int TUTORIAL_STEERING = 10;
inline constexpr int TUTORIAL_ROCKET = 11;

// The wolf's experience levels: level i (from 1) is named XPLEVEL_NAME[i - 1]; the last is the cap.
inline constexpr std::array<std::string_view, 18> XPLEVEL_NAME = {
    "Baby Wolf",     "Wolf Pup",     "Wolf Cub",      "Lone Wolf",   "Prairie Wolf",   "Red Wolf",
    "Dire Wolf",     "Timberwolf",   "Mountain Wolf", "Arctic Wolf", "Tundra Wolf",    "Wolf-At-Arms",
    "Sergeant Wolf", "Warrior Wolf", "Major Wolf",    "Great Wolf",  "Wolf Commander", "Big Bad Wolf"};
inline constexpr int XPLEVEL_CAP = static_cast<int>(XPLEVEL_NAME.size());
static_assert(XPLEVELUP.size() + 1 == XPLEVEL_NAME.size());

// The wolf's level for an amount of experience (1 to XPLEVEL_CAP).
constexpr int xpLevelFor(double experience) {
  int level = 1;
  for (double threshold : XPLEVELUP)
    if (experience >= threshold) ++level;
  return level;
}

// Mansion nodes (`extraNodeData`): the same node ids in every world.
inline constexpr std::array<std::string_view, 3> WORLD_NAMES = {"forest", "cave", "city"};
inline constexpr std::array<int, 3> MANSION_NODES = {6, 12, 18};

}  // namespace game
