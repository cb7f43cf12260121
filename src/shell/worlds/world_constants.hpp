#pragma once
// The game constants a world file and its reader need: node types and node states (the game
// state's values) and the move types of links.
#include "lua/table_ref.hpp"
#include "shell/state_constants.hpp"

namespace game::worlds {

// How the map wolf travels along a link (`anim` of a link).
inline constexpr int OVERWORLD_MOVE_TYPE_WALK = 0;
inline constexpr int OVERWORLD_MOVE_TYPE_JUMP = 1;
inline constexpr int OVERWORLD_MOVE_TYPE_FLIP = 2;
inline constexpr int OVERWORLD_MOVE_TYPE_FLOAT = 3;
inline constexpr int OVERWORLD_MOVE_TYPE_WARP = 4;

// Puts the node states (LEVEL_STATE_), node types (OVERWORLD_NODE_TYPE_) and move types
// (OVERWORLD_MOVE_TYPE_) into env wherever env does not already see them (through its fall-back
// to the globals), so the game's own constants, once installed as globals, are the ones used.
void provideWorldConstants(const lua::TableRef& env);

}  // namespace game::worlds
