// Engine handles as full userdata: the userdata holds a Handle, __gc releases it, and two
// userdata of the same object compare equal.
#include <lua.hpp>

#include <new>

#include "lua/stack_value.hpp"

namespace lua::detail {
namespace {

const char* const kHandleType = "pelloquin.handle";

int handleGc(lua_State* L) {
  static_cast<Handle*>(lua_touserdata(L, 1))->~Handle();
  return 0;
}

int handleEq(lua_State* L) {
  const Handle* a = toHandle(L, 1);
  const Handle* b = toHandle(L, 2);
  lua_pushboolean(L, a && b && *a == *b);
  return 1;
}

int handleToString(lua_State* L) {
  const Handle* h = toHandle(L, 1);
  lua_pushfstring(L, "%s: %p", h ? h->tag().c_str() : "handle", h ? h->object().get() : nullptr);
  return 1;
}

}  // namespace

void registerHandleType(lua_State* L) {
  luaL_newmetatable(L, kHandleType);
  lua_pushcfunction(L, handleGc);
  lua_setfield(L, -2, "__gc");
  lua_pushcfunction(L, handleEq);
  lua_setfield(L, -2, "__eq");
  lua_pushcfunction(L, handleToString);
  lua_setfield(L, -2, "__tostring");
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "__metatable");  // content cannot swap or read it
  lua_pop(L, 1);
}

void pushHandle(lua_State* L, const Handle& h) {
  void* mem = lua_newuserdata(L, sizeof(Handle));
  new (mem) Handle(h);
  luaL_getmetatable(L, kHandleType);
  lua_setmetatable(L, -2);
}

const Handle* toHandle(lua_State* L, int idx) {
  if (lua_type(L, idx) != LUA_TUSERDATA || !lua_getmetatable(L, idx)) return nullptr;
  luaL_getmetatable(L, kHandleType);
  const bool ours = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return ours ? static_cast<const Handle*>(lua_touserdata(L, idx)) : nullptr;
}

}  // namespace lua::detail
