/*
 * Owns the Lua interpreter and offers ways to fill its globals, make environments, compile and run
 * chunks and control the collector. The constructor attaches the Core, then opens the libraries;
 * functions and tables made later leave the stack as registry references. Running a file goes from
 * readChunkFile through compileString, which wraps the compiled function, to setting its
 * environment and calling it. The Core is the shared state: it holds the lua_State, the closing
 * flag and the switches for printing and collection.
 */
#include "lua/runtime.hpp"

#include <cmath>
#include <cstdlib>
#include <lua.hpp>
#include <new>

#include "engine/log.hpp"
#include "lua/chunk_loader.hpp"
#include "lua/content_print.hpp"
#include "lua/protected_call.hpp"
#include "lua/stack_value.hpp"
#include "lua/strict_guard.hpp"

namespace lua {
namespace {

// Globals that would let content load code or steer the collector.
const char* const kRemovedGlobals[] = {"dofile",  "loadfile", "load",          "loadstring",
                                       "require", "module",   "collectgarbage"};

int openContentLibraries(lua_State* L) {
  // In Lua 5.1 luaopen_base opens the coroutine library as well.
  const lua_CFunction libs[] = {luaopen_base, luaopen_table, luaopen_string, luaopen_math};
  const char* names[] = {"", LUA_TABLIBNAME, LUA_STRLIBNAME, LUA_MATHLIBNAME};
  for (int i = 0; i < 4; ++i) {
    lua_pushcfunction(L, libs[i]);
    lua_pushstring(L, names[i]);
    lua_call(L, 1, 0);
  }
  // Must follow the loop above, because the base library defines names in this list.
  for (const char* name : kRemovedGlobals) {
    lua_pushnil(L);
    lua_setfield(L, LUA_GLOBALSINDEX, name);
  }
  detail::installContentPrint(L);
  detail::registerHandleType(L);
  detail::registerNativeFunctionType(L);
  detail::registerErrorInfoType(L);
  return 0;
}

int panic(lua_State* L) {
  const char* s = lua_tostring(L, -1);
  eng::logLine(std::string("lua: unprotected error: ") + (s ? s : "?"));
  std::abort();
}

TableRef refTop(lua_State* L) {
  TableRef t(detail::RegistryRef::fromStack(L, -1));
  lua_pop(L, 1);
  return t;
}

}  // namespace

Runtime::Runtime() : core_(std::make_shared<detail::Core>()) {
  core_->self = core_;
  core_->L = luaL_newstate();
  if (!core_->L) throw std::bad_alloc();
  lua_atpanic(core_->L, panic);
  // References find the Core through the registry, so it is attached before the libraries are set
  // up.
  detail::attachCore(core_->L, core_.get());
  if (lua_cpcall(core_->L, openContentLibraries, nullptr) != 0) {
    // A constructor that throws gets no destructor call, so the state is closed here.
    lua_close(core_->L);
    throw Error("cannot open the Lua libraries");
  }
}

Runtime::~Runtime() {
  // Closing the state finalizes native functions, whose captured references may release registry
  // slots; the flag, set first, makes them leave the dying state alone.
  core_->closing = true;
  lua_close(core_->L);
  core_->L = nullptr;
}

TableRef Runtime::globals() const {
  lua_pushvalue(state(), LUA_GLOBALSINDEX);
  return refTop(state());
}

void Runtime::setGlobal(std::string_view name, const Value& v) { globals().set(name, v); }
Value Runtime::global(std::string_view name) const { return globals().get(name); }

void Runtime::registerFunction(std::string name, NativeFunction fn) {
  lua_State* L = state();
  lua_pushlstring(L, name.data(), name.size());
  detail::pushNativeFunction(L, name, std::move(fn));
  // This is a raw set, so a __newindex on the globals does not run.
  lua_rawset(L, LUA_GLOBALSINDEX);
}

FunctionRef Runtime::makeFunction(std::string name, NativeFunction fn) {
  detail::pushNativeFunction(state(), std::move(name), std::move(fn));
  FunctionRef f(detail::RegistryRef::fromStack(state(), -1));
  lua_pop(state(), 1);
  return f;
}

TableRef Runtime::newTable() {
  lua_newtable(state());
  return refTop(state());
}

TableRef Runtime::newEmptyEnvironment() { return newTable(); }

TableRef Runtime::newContentEnvironment() {
  lua_State* L = state();
  lua_newtable(L);
  lua_pushvalue(L, -1);
  // Without its own _G, a read of _G would fall through to the globals and a write through it
  // would land there.
  lua_setfield(L, -2, "_G");
  lua_createtable(L, 0, 1);
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  return refTop(L);
}

FunctionRef Runtime::compileString(std::string_view text, const std::string& chunkName) {
  detail::loadChunk(state(), text, chunkName);
  FunctionRef f(detail::RegistryRef::fromStack(state(), -1));
  lua_pop(state(), 1);
  return f;
}

FunctionRef Runtime::compileFile(const std::string& path) { return compileString(detail::readChunkFile(path), path); }

std::vector<Value> Runtime::runString(std::string_view text, const std::string& chunkName, const TableRef& env,
                                      const std::vector<Value>& args) {
  FunctionRef chunk = compileString(text, chunkName);
  chunk.setEnvironment(env);
  return chunk.call(args);
}

std::vector<Value> Runtime::runFile(const std::string& path, const TableRef& env, const std::vector<Value>& args) {
  return runString(detail::readChunkFile(path), path, env, args);
}

TableChunk Runtime::readTable(const FunctionRef& chunk, const TableRef& env, const std::string& chunkName,
                              std::string_view assignedName, const ReadOptions& read) {
  chunk.setEnvironment(env);
  std::vector<Value> results = chunk.call({}, read);
  // A returned table wins over the assigned name; a first result of another type is ignored.
  if (!results.empty() && results.front().isTable()) return {std::move(results.front()), true};
  Value assigned = env.get(assignedName, read);
  if (assigned.isTable()) return {std::move(assigned), false};
  throw Error(chunkName + ": returns no table and sets no '" + std::string(assignedName) + "'");
}

TableChunk Runtime::readTableFile(const std::string& path, const TableRef& env, std::string_view assignedName,
                                  const ReadOptions& read) {
  return readTable(compileFile(path), env, path, assignedName, read);
}

void Runtime::setRandomSource(std::function<double()> uniform) {
  FunctionRef random = makeFunction("random", [uniform = std::move(uniform)](Args& a) -> std::vector<Value> {
    // Drawn before the arguments are checked, so a call that fails still uses up one number.
    const double r = uniform();
    if (a.size() == 0) return {Value(r)};
    const double lo = a.size() >= 2 ? std::floor(a.number(1)) : 1;
    const double hi = std::floor(a.number(a.size() >= 2 ? 2 : 1));
    if (lo > hi) throw Error("bad argument #" + std::to_string(a.size()) + " to 'random' (interval is empty)");
    // random(6) gives lo 1 and hi 6, so r = 0.5 yields floor(3) + 1 = 4; random(3, 5) with r = 0.9
    // yields floor(2.7) + 3 = 5.
    return {Value(std::floor(r * (hi - lo + 1)) + lo)};
  });
  // Code that kept math.random in a local before this point goes on using the old function.
  lua_State* L = state();
  lua_getfield(L, LUA_GLOBALSINDEX, LUA_MATHLIBNAME);
  random.ref().push(L);
  lua_setfield(L, -2, "random");
  lua_pushnil(L);
  lua_setfield(L, -2, "randomseed");
  lua_pop(L, 1);
}

void Runtime::installStrictGuard() { detail::installStrictGuard(state()); }

void Runtime::setPrintMode(PrintMode mode) { core_->firstArgumentPrint = mode == PrintMode::FirstArgumentOnly; }

void Runtime::setAutomaticCollection(bool on) {
  lua_gc(state(), on ? LUA_GCRESTART : LUA_GCSTOP, 0);
  // Lua 5.1 cannot be asked whether its collector is stopped, so the setting is remembered here
  // for CollectionPause.
  core_->automaticCollection = on;
}

Runtime::CollectionPause::CollectionPause(Runtime& rt) : rt_(rt), wasOn_(rt.core_->automaticCollection) {
  // A pause inside another finds collection off already and does nothing, so only the outer one
  // turns it back on.
  if (wasOn_) rt_.setAutomaticCollection(false);
}

Runtime::CollectionPause::~CollectionPause() {
  if (wasOn_) rt_.setAutomaticCollection(true);
}

void Runtime::collectGarbage() { lua_gc(state(), LUA_GCCOLLECT, 0); }

}  // namespace lua
