/*
 * Calls Lua functions held by registry reference and converts arguments and results between Value
 * and the Lua stack. Each operation first gets the state from the reference, which throws if the
 * runtime is gone. call() notes the stack height on entry and returns to it after a conversion
 * error or success.
 */
#include "lua/function_ref.hpp"

#include <lua.hpp>

#include "lua/error.hpp"
#include "lua/protected_call.hpp"
#include "lua/stack_value.hpp"
#include "lua/table_ref.hpp"

namespace lua {
namespace {

lua_State* stateOf(const detail::RegistryRef& r) {
  auto core = r.core();
  if (!core) throw Error("the Lua runtime of this function is gone");
  return core->L;
}

}  // namespace

std::vector<Value> FunctionRef::call(const std::vector<Value>& args) const { return call(args, ReadOptions{}); }

std::vector<Value> FunctionRef::call(const std::vector<Value>& args, const ReadOptions& read) const {
  lua_State* L = stateOf(ref_);
  const int base = lua_gettop(L);
  // Room for the function, its arguments and one spare slot.
  if (!lua_checkstack(L, static_cast<int>(args.size()) + 2)) throw Error("too many arguments");
  ref_.push(L);
  try {
    for (const auto& a : args) detail::pushValue(L, a);
  } catch (...) {
    lua_settop(L, base);
    throw;
  }
  detail::protectedCall(L, static_cast<int>(args.size()), LUA_MULTRET);
  std::vector<Value> results;
  // With LUA_MULTRET the count shows only in the stack height: base 3 and top 6 mean three
  // results, at 4 to 6.
  const int top = lua_gettop(L);
  results.reserve(static_cast<std::size_t>(top - base));
  try {
    for (int i = base + 1; i <= top; ++i) results.push_back(detail::readValue(L, i, read));
  } catch (...) {
    lua_settop(L, base);
    throw;
  }
  lua_settop(L, base);
  return results;
}

std::vector<Value> FunctionRef::call() const { return call(std::vector<Value>{}); }

void FunctionRef::setEnvironment(const TableRef& env) const {
  lua_State* L = stateOf(ref_);
  ref_.push(L);
  if (!env.ref().push(L)) {
    lua_pop(L, 1);
    throw Error("the environment's Lua runtime is gone");
  }
  if (!lua_istable(L, -1) || !lua_setfenv(L, -2)) {
    lua_pop(L, 2);
    throw Error("cannot set the environment of this function");
  }
  lua_pop(L, 1);
}

}  // namespace lua
