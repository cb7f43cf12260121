// Engine handles as full userdata: the userdata holds a Handle, __gc releases it, and two
// userdata of the same object compare equal. Reading a field of a handle looks the name up in
// the method table of its tag (handle_methods.hpp).
#include <lua.hpp>
#include <new>

#include "lua/handle_methods.hpp"
#include "lua/runtime.hpp"
#include "lua/stack_value.hpp"

namespace lua::detail {
namespace {

const char* const kHandleType = "pelloquin.handle";
const char* const kMethodTables = "pelloquin.handle.methods";  // registry: tag -> { name -> function }

// Pushes the registry's table of method tables, making it on first use.
void pushMethodTables(lua_State* L) {
  lua_getfield(L, LUA_REGISTRYINDEX, kMethodTables);
  if (lua_istable(L, -1)) return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_pushvalue(L, -1);
  lua_setfield(L, LUA_REGISTRYINDEX, kMethodTables);
}

// __index(handle, key): the method of that name for the handle's tag, else nil.
int handleIndex(lua_State* L) {
  const Handle* h = toHandle(L, 1);
  if (!h) return 0;
  pushMethodTables(L);
  lua_pushlstring(L, h->tag().data(), h->tag().size());
  lua_rawget(L, -2);
  if (!lua_istable(L, -1)) return 0;
  lua_pushvalue(L, 2);
  lua_rawget(L, -2);
  return 1;
}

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
  lua_pushcfunction(L, handleIndex);
  lua_setfield(L, -2, "__index");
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

namespace lua {

void setHandleMethods(Runtime& rt, const std::string& tag, const MethodList& methods) {
  lua_State* L = rt.state();
  detail::pushMethodTables(L);
  lua_pushlstring(L, tag.data(), tag.size());
  lua_createtable(L, 0, static_cast<int>(methods.size()));
  for (const auto& [name, fn] : methods) {
    lua_pushlstring(L, name.data(), name.size());
    detail::pushNativeFunction(L, name, fn);
    lua_rawset(L, -3);
  }
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

bool hasHandleMethods(const Runtime& rt, const std::string& tag) {
  lua_State* L = rt.state();
  detail::pushMethodTables(L);
  lua_pushlstring(L, tag.data(), tag.size());
  lua_rawget(L, -2);
  const bool has = lua_istable(L, -1);
  lua_pop(L, 2);
  return has;
}

}  // namespace lua
