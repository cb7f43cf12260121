#pragma once
// The game-wide values the game state is built from: node kinds, node progress states, the wolf's
// experience thresholds and the layout version of the save.
#include <array>

namespace game {

// World node types (the `type` of a world node).
inline constexpr int OVERWORLD_NODE_TYPE_START = 0;
inline constexpr int OVERWORLD_NODE_TYPE_LEVEL = 1;
inline constexpr int OVERWORLD_NODE_TYPE_WAYPOINT = 2;
inline constexpr int OVERWORLD_NODE_TYPE_STORE = 3;
inline constexpr int OVERWORLD_NODE_TYPE_MINE = 4;

// Node progress states, ordered: open is above LOCKED, completed is COMPLETED_EASY or more.
inline constexpr int LEVEL_STATE_LOCKED = 0;
inline constexpr int LEVEL_STATE_UNLOCKED = 1;
inline constexpr int LEVEL_STATE_COMPLETED_EASY = 2;
inline constexpr int LEVEL_STATE_COMPLETED_MEDIUM = 3;
inline constexpr int LEVEL_STATE_COMPLETED_HARD = 4;

// Entry i (from 1) is the experience at which the wolf leaves level i for level i + 1.
inline constexpr std::array<double, 17> XPLEVELUP = {5000,   15000,  30000,  50000,  100000, 150000,
                                                     200000, 250000, 300000, 350000, 400000, 450000,
                                                     500000, 550000, 600000, 650000, 800000};

inline constexpr double CURRENT_GAMESTATE_VERSION = 2.13;

}  // namespace game
