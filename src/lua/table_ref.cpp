#include "lua/table_ref.hpp"

#include <lua.hpp>

#include "lua/error.hpp"
#include "lua/stack_value.hpp"

namespace lua {
namespace {

lua_State* pushTable(const detail::RegistryRef& r) {
  auto core = r.core();
  if (!core) throw Error("the Lua runtime of this table is gone");
  r.push(core->L);
  return core->L;
}

// Reads the value on top and pops it (and the table below it).
Value takeTop(lua_State* L, int below = 1, const ReadOptions& read = {}) {
  Value v;
  try {
    v = detail::readValue(L, -1, read);
  } catch (...) {
    lua_pop(L, below + 1);
    throw;
  }
  lua_pop(L, below + 1);
  return v;
}

}  // namespace

Value TableRef::get(std::string_view name) const { return get(name, ReadOptions{}); }

Value TableRef::get(std::string_view name, const ReadOptions& read) const {
  lua_State* L = pushTable(ref_);
  lua_pushlstring(L, name.data(), name.size());
  lua_rawget(L, -2);
  return takeTop(L, 1, read);
}

void TableRef::setTable(std::string_view name, const TableRef& t) const {
  lua_State* L = pushTable(ref_);
  lua_pushlstring(L, name.data(), name.size());
  t.ref_.push(L);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

Value TableRef::lookup(std::string_view name) const {
  lua_State* L = pushTable(ref_);
  // Walk the __index chain of tables by hand: rawget at each step, so no metamethod function runs
  // outside a protected call.
  for (int hops = 0; hops < 16; ++hops) {
    lua_pushlstring(L, name.data(), name.size());
    lua_rawget(L, -2);
    if (!lua_isnil(L, -1) || !lua_getmetatable(L, -2)) return takeTop(L);
    lua_pushliteral(L, "__index");
    lua_rawget(L, -2);
    if (!lua_istable(L, -1)) {
      lua_pop(L, 2);
      return takeTop(L);
    }
    lua_replace(L, -4);  // the table below becomes the __index table
    lua_pop(L, 2);       // the metatable and the nil
  }
  lua_pop(L, 1);
  return {};
}

void TableRef::set(std::string_view name, const Value& v) const {
  lua_State* L = pushTable(ref_);
  lua_pushlstring(L, name.data(), name.size());
  try {
    detail::pushValue(L, v);
  } catch (...) {
    lua_pop(L, 2);
    throw;
  }
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

Value TableRef::copy() const { return takeTop(pushTable(ref_), 0); }

}  // namespace lua
