#pragma once
// Every call from C++ into Lua goes through here: the call runs under lua_pcall with a message
// handler that takes the traceback where the error was raised, and a failure comes back as
// lua::Error, so no Lua error ever unwinds C++ frames.
struct lua_State;

namespace lua::detail {

// Calls the function that lies below its nargs arguments on L's stack, leaving nresults results
// (LUA_MULTRET for all). On failure the function and its arguments are gone and lua::Error is thrown.
void protectedCall(lua_State* L, int nargs, int nresults);

// Creates what the message handler needs (once per interpreter).
void registerErrorInfoType(lua_State* L);

}  // namespace lua::detail
