#pragma once
// The `print` and `error` that content sees.
//   print(...)   one line of the engine log: the arguments as text joined by tabs (no arguments:
//                an empty line); with the first-argument mode (Android) only the first argument.
//   error(m, l)  logs "error: " and m, then a stack trace from the caller (under an empty heading),
//                then raises m at level l (1 when not given) like the language's own error.
struct lua_State;

namespace lua::detail {

void installContentPrint(lua_State* L);

// Raises the message on top of L's stack the way `error` does: logs it with a trace taken from
// level 1, adds the position of the given level, raises. Never returns. Call it as the last
// statement of a C function, with no C++ object alive in that function.
int raiseLoggedError(lua_State* L, int level);

}  // namespace lua::detail
