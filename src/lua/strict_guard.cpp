#include "lua/strict_guard.hpp"

#include <cstring>
#include <lua.hpp>

#include "lua/content_print.hpp"

namespace lua::detail {
namespace {

const char* const kDeclared = "pelloquin.strict.declared";

// Code at the top level of a chunk ("main") or native code ("C"); also no caller at all, which is
// C++ writing through the API.
bool mayDeclare(lua_State* L) {
  lua_Debug ar;
  if (!lua_getstack(L, 1, &ar)) return true;
  lua_getinfo(L, "S", &ar);
  return std::strcmp(ar.what, "main") == 0 || std::strcmp(ar.what, "C") == 0;
}

// __newindex(t, k, v): only reached for names the table does not hold.
int guardedAssign(lua_State* L) {
  lua_settop(L, 3);
  lua_getfield(L, LUA_REGISTRYINDEX, kDeclared);  // 4
  lua_pushvalue(L, 2);
  lua_rawget(L, 4);
  const bool declared = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  if (!declared) {
    if (!mayDeclare(L)) {
      lua_pushliteral(L, "assign to undeclared variable '");
      lua_pushvalue(L, 2);
      lua_pushliteral(L, "'");
      lua_concat(L, 3);
      return raiseLoggedError(L, 1);
    }
    lua_pushvalue(L, 2);
    lua_pushboolean(L, 1);
    lua_rawset(L, 4);
  }
  lua_pushvalue(L, 2);
  lua_pushvalue(L, 3);
  lua_rawset(L, 1);
  return 0;
}

}  // namespace

void installStrictGuard(lua_State* L) {
  lua_newtable(L);
  lua_setfield(L, LUA_REGISTRYINDEX, kDeclared);
  lua_newtable(L);
  lua_pushcfunction(L, guardedAssign);
  lua_setfield(L, -2, "__newindex");
  lua_setmetatable(L, LUA_GLOBALSINDEX);
}

}  // namespace lua::detail
