/*
 * Makes C++ callables available to Lua. pushNativeFunction stores the name and the callable in a
 * userdata that becomes the single upvalue of a C closure; a call goes through callNative to
 * runNative, which wraps the stack in Args and pushes the returned Values. An exception ends as a
 * message on the stack, and callNative raises it once runNative has returned.
 * registerNativeFunctionType must run first, because its metatable is what destroys the stored
 * callable.
 */
#include "lua/native_function.hpp"

#include <lua.hpp>
#include <new>

#include "lua/error.hpp"
#include "lua/stack_value.hpp"

namespace lua {
namespace {

const char* const kNativeType = "pelloquin.native";

struct NativeHolder {
  std::string name;
  NativeFunction fn;
};

// Lua frees the userdata block itself, so only the destructor is run here.
int holderGc(lua_State* L) {
  static_cast<NativeHolder*>(lua_touserdata(L, 1))->~NativeHolder();
  return 0;
}

// Runs the C++ function. Returns the number of results pushed, or -1 with the error message
// pushed. Every C++ object lives inside this function, so none is alive when the caller raises.
int runNative(lua_State* L) {
  const int nargs = lua_gettop(L);
  try {
    auto* h = static_cast<NativeHolder*>(lua_touserdata(L, lua_upvalueindex(1)));
    Args args(L, nargs, h->name);
    std::vector<Value> results = h->fn(args);
    // Drops what the function left above its arguments, so that just the results end up on top.
    lua_settop(L, nargs);
    if (!lua_checkstack(L, static_cast<int>(results.size()) + 1)) throw Error("too many results");
    for (const auto& r : results) detail::pushValue(L, r);
    return static_cast<int>(results.size());
  } catch (const Error& e) {
    lua_settop(L, nargs);
    if (e.traceback().empty())
      luaL_where(L, 1);  // a Lua error already names its place
    else
      lua_pushliteral(L, "");
    lua_pushstring(L, e.what());
    lua_concat(L, 2);
  } catch (const std::exception& e) {
    lua_settop(L, nargs);
    luaL_where(L, 1);
    lua_pushstring(L, e.what());
    lua_concat(L, 2);
  } catch (...) {
    lua_settop(L, nargs);
    luaL_where(L, 1);
    lua_pushliteral(L, "unknown C++ exception");
    lua_concat(L, 2);
  }
  return -1;
}

int callNative(lua_State* L) {
  const int n = runNative(L);
  if (n < 0) return lua_error(L);
  return n;
}

}  // namespace

// The count is checked first because a running function may have pushed values of its own above
// the arguments, where a plain index would find them.
bool Args::isNil(int i) const { return i > count_ || lua_isnoneornil(L_, i); }
int Args::type(int i) const { return i > count_ ? LUA_TNONE : lua_type(L_, i); }

void Args::typeError(int i, const std::string& expected) const {
  const char* got = type(i) == LUA_TNONE ? "no value" : lua_typename(L_, type(i));
  throw Error("bad argument #" + std::to_string(i) + " to '" + *name_ + "' (" + expected + " expected, got " + got +
              ")");
}

Value Args::value(int i) const { return i > count_ ? Value() : detail::readValue(L_, i); }

double Args::number(int i) const {
  // A numeric string passes too: "10" is read as 10.
  if (i > count_ || !lua_isnumber(L_, i)) typeError(i, "number");
  return lua_tonumber(L_, i);
}
std::optional<double> Args::optNumber(int i) const {
  if (isNil(i)) return std::nullopt;
  return number(i);
}

std::string Args::string(int i) const {
  // Numbers pass as well, and lua_tolstring then turns the stack slot itself into a string.
  if (i > count_ || !lua_isstring(L_, i)) typeError(i, "string");
  std::size_t n = 0;
  const char* s = lua_tolstring(L_, i, &n);
  return std::string(s, n);
}
std::optional<std::string> Args::optString(int i) const {
  if (isNil(i)) return std::nullopt;
  return string(i);
}

// Zero and the empty string count as true, as in Lua.
bool Args::boolean(int i) const { return i <= count_ && lua_toboolean(L_, i) != 0; }

FunctionRef Args::function(int i) const {
  if (type(i) != LUA_TFUNCTION) typeError(i, "function");
  return FunctionRef(detail::RegistryRef::fromStack(L_, i));
}

TableRef Args::table(int i) const {
  if (type(i) != LUA_TTABLE) typeError(i, "table");
  return TableRef(detail::RegistryRef::fromStack(L_, i));
}

Handle Args::handle(int i) const {
  const Handle* h = i <= count_ ? detail::toHandle(L_, i) : nullptr;
  if (!h) typeError(i, "handle");
  return *h;
}

namespace detail {

void registerNativeFunctionType(lua_State* L) {
  luaL_newmetatable(L, kNativeType);
  lua_pushcfunction(L, holderGc);
  lua_setfield(L, -2, "__gc");
  lua_pop(L, 1);
}

void pushNativeFunction(lua_State* L, std::string name, NativeFunction fn) {
  void* mem = lua_newuserdata(L, sizeof(NativeHolder));
  // The metatable is set after construction; otherwise __gc could run the destructor on raw
  // memory.
  new (mem) NativeHolder{std::move(name), std::move(fn)};
  luaL_getmetatable(L, kNativeType);
  lua_setmetatable(L, -2);
  lua_pushcclosure(L, callNative, 1);
}

}  // namespace detail
}  // namespace lua
