/*
 * Replaces the global print and error with versions that write to the engine log. Both turn values
 * into text with pushAsText; error goes through raiseLoggedError, which logs first and raises
 * last. The interpreter's Core selects the print mode and keeps the last raised message.
 */
#include "lua/content_print.hpp"

#include <lua.hpp>
#include <string>

#include "engine/log.hpp"
#include "lua/core.hpp"
#include "lua/traceback.hpp"

namespace lua::detail {
namespace {

// Joins the count strings from index first on with tabs into one log line.
void logJoined(lua_State* L, int first, int count) {
  std::string line;
  for (int i = 0; i < count; ++i) {
    if (i) line += '\t';
    std::size_t n = 0;
    const char* s = lua_tolstring(L, first + i, &n);
    line.append(s, n);
  }
  eng::logLine(line);
}

int contentPrint(lua_State* L) {
  const int n = lua_gettop(L);
  Core* core = coreOf(L);
  const int count = core && core->firstArgumentPrint ? (n > 0 ? 1 : 0) : n;
  luaL_checkstack(L, count, "too many arguments to print");
  for (int i = 1; i <= count; ++i) pushAsText(L, i);  // may run __tostring: no C++ objects here
  // The texts sit above the arguments: with three printed, they start at index 4.
  logJoined(L, n + 1, count);
  return 0;
}

// Its strings are destroyed on return, before raiseLoggedError reaches lua_error, which may jump
// out without running destructors.
void logMessageAndTrace(lua_State* L, int msg) {
  std::size_t n = 0;
  const char* s = lua_tolstring(L, msg, &n);
  logContentError(std::string(s, n), tracebackLines(L, 1));
}

void noteLogged(lua_State* L) {
  Core* core = coreOf(L);
  if (!core) return;
  std::size_t n = 0;
  const char* s = lua_isstring(L, -1) ? lua_tolstring(L, -1, &n) : nullptr;
  core->lastLoggedError = s ? std::string(s, n) : std::string();
}

int contentError(lua_State* L) {
  const int level = luaL_optint(L, 2, 1);
  // Leaves the message on top, where raiseLoggedError looks for it; a missing one becomes nil.
  lua_settop(L, 1);
  return raiseLoggedError(L, level);
}

}  // namespace

int raiseLoggedError(lua_State* L, int level) {
  const int msg = lua_gettop(L);
  pushAsText(L, msg);
  logMessageAndTrace(L, -1);
  lua_pop(L, 1);
  // Strings and numbers get a position; a table, or level 0, is raised without one.
  if (lua_isstring(L, msg) && level > 0) {
    luaL_where(L, level);
    lua_pushvalue(L, msg);
    lua_concat(L, 2);
  } else {
    lua_pushvalue(L, msg);
  }
  noteLogged(L);
  return lua_error(L);
}

void installContentPrint(lua_State* L) {
  lua_pushcfunction(L, contentPrint);
  lua_setfield(L, LUA_GLOBALSINDEX, "print");
  lua_pushcfunction(L, contentError);
  lua_setfield(L, LUA_GLOBALSINDEX, "error");
}

}  // namespace lua::detail
