#pragma once
// Moving Values onto and off a Lua stack. Both throw lua::Error (never a Lua error) on what the
// boundary refuses: cyclic tables, keys other than strings and numbers, coroutines, foreign
// userdata, and functions or tables of another interpreter.
#include "lua/read_options.hpp"
#include "lua/value.hpp"

struct lua_State;

namespace lua::detail {

void pushValue(lua_State* L, const Value& v);
Value readValue(lua_State* L, int idx, const ReadOptions& options = {});

// Engine handles as full userdata.
void pushHandle(lua_State* L, const Handle& h);
// The handle at idx, or nullptr when the value there is not one.
const Handle* toHandle(lua_State* L, int idx);
// Creates the metatable that handles share (once per interpreter).
void registerHandleType(lua_State* L);

}  // namespace lua::detail
