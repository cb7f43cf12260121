/*
 * Runs Lua functions under lua_pcall and turns failures into lua::Error. The message handler runs
 * before the stack unwinds, so it can still take the traceback; it hands message and traceback
 * back as one table, which protectedCall recognises by its metatable. registerErrorInfoType must
 * have run before.
 */
#include "lua/protected_call.hpp"

#include <lua.hpp>
#include <string>

#include "lua/core.hpp"
#include "lua/error.hpp"
#include "lua/traceback.hpp"

namespace lua::detail {
namespace {

const char* const kErrorInfoType = "pelloquin.errorinfo";

// Builds the error text and the traceback into the Lua stack; no C++ object outlives the call.
void pushTraceback(lua_State* L) {
  const std::string trace = joinLines(tracebackLines(L, 1));
  lua_pushlstring(L, trace.data(), trace.size());
}

// Replaces the error value by {message, traceback} marked with the error-info metatable.
int messageHandler(lua_State* L) {
  if (lua_isstring(L, 1))
    lua_pushvalue(L, 1);
  else if (!luaL_callmeta(L, 1, "__tostring") || !lua_isstring(L, -1))
    lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
  lua_createtable(L, 2, 0);
  lua_insert(L, -2);
  // The table now lies below the message, so this pops the message into field 1.
  lua_rawseti(L, -2, 1);
  pushTraceback(L);
  lua_rawseti(L, -2, 2);
  luaL_getmetatable(L, kErrorInfoType);
  lua_setmetatable(L, -2);
  return 1;
}

std::string stringAt(lua_State* L, int idx) {
  std::size_t n = 0;
  const char* s = lua_tolstring(L, idx, &n);
  return s ? std::string(s, n) : std::string();
}

}  // namespace

void registerErrorInfoType(lua_State* L) {
  luaL_newmetatable(L, kErrorInfoType);
  lua_pop(L, 1);
}

void protectedCall(lua_State* L, int nargs, int nresults) {
  // With 5 values on the stack and nargs 2, fn is 3; the handler takes slot 3 and the function
  // moves to 4.
  const int fn = lua_gettop(L) - nargs;
  lua_pushcfunction(L, messageHandler);
  lua_insert(L, fn);
  const int status = lua_pcall(L, nargs, nresults, fn);
  if (status == 0) {
    lua_remove(L, fn);
    return;
  }
  std::string message, trace;
  bool marked = false;
  if (lua_istable(L, -1) && lua_getmetatable(L, -1)) {
    luaL_getmetatable(L, kErrorInfoType);
    marked = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
  }
  if (marked) {
    lua_rawgeti(L, -1, 1);
    message = stringAt(L, -1);
    lua_rawgeti(L, -2, 2);
    trace = stringAt(L, -1);
    lua_pop(L, 2);
  } else {
    // An unmarked value means the handler did not run or failed itself, as when memory runs out.
    message = lua_isstring(L, -1) ? stringAt(L, -1)
                                  : std::string(status == LUA_ERRMEM ? "not enough memory" : "error in error handling");
  }
  lua_settop(L, fn - 1);
  bool logged = false;
  if (Core* c = coreOf(L); c && !c->lastLoggedError.empty()) {
    logged = c->lastLoggedError == message;
    // Cleared even without a match, so an old message cannot mark a later error as logged.
    c->lastLoggedError.clear();
  }
  throw Error(message, trace, logged);
}

}  // namespace lua::detail
