/*
 * Runs a Lua function as a coroutine that a scheduler thread resumes once per frame. The coroutine
 * is built first, with its function and arguments on its own stack; a C++ task then resumes it
 * until it returns, fails or the interpreter goes away.
 */
#include "lua/lua_thread.hpp"

#include <lua.hpp>

#include "lua/error.hpp"
#include "lua/stack_value.hpp"
#include "lua/traceback.hpp"

namespace lua {
namespace {

// A Lua coroutine kept alive by a registry slot for as long as the engine thread runs it.
struct Coroutine {
  lua_State* co = nullptr;
  detail::RegistryRef anchor;
  int pendingArgs = 0;
};

std::shared_ptr<Coroutine> makeCoroutine(const FunctionRef& fn, const std::vector<Value>& args) {
  auto core = fn.ref().core();
  if (!core) throw Error("the Lua runtime of this function is gone");
  lua_State* L = core->L;
  auto c = std::make_shared<Coroutine>();
  c->co = lua_newthread(L);
  // The registry reference must exist before the pop, since after it nothing on L's stack keeps
  // the new coroutine from being collected.
  c->anchor = detail::RegistryRef::fromStack(L, -1);
  lua_pop(L, 1);
  if (!lua_checkstack(c->co, static_cast<int>(args.size()) + 1)) throw Error("too many arguments");
  fn.ref().push(c->co);
  for (const auto& a : args) detail::pushValue(c->co, a);
  c->pendingArgs = static_cast<int>(args.size());
  return c;
}

void reportError(lua_State* co) {
  std::size_t n = 0;
  const char* s = lua_isstring(co, -1) ? lua_tolstring(co, -1, &n) : nullptr;
  const std::string message = s ? std::string(s, n) : std::string("(error object is not a string)");
  detail::Core* core = detail::coreOf(co);
  if (core && core->lastLoggedError == message) {
    core->lastLoggedError.clear();  // the content's error has logged it already
    return;
  }
  // A failed lua_resume does not unwind the coroutine's stack, so the traceback can still be read
  // from it.
  detail::logContentError(message, detail::tracebackLines(co, 0));
}

eng::Task<> resumeEachPass(std::shared_ptr<Coroutine> c) {
  int nargs = c->pendingArgs;
  // co dangles once the interpreter has closed, so the anchor is asked before each resume.
  while (c->anchor.core()) {
    const int status = lua_resume(c->co, nargs);
    // Only the first resume passes arguments; after later ones yield returns nothing.
    nargs = 0;
    if (status != LUA_YIELD) {
      if (status != 0) reportError(c->co);
      co_return;
    }
    lua_settop(c->co, 0);  // what was yielded is not used
    co_await eng::nextFrame();
  }
}

}  // namespace

eng::Task<> luaThreadTask(const FunctionRef& fn, std::vector<Value> args) {
  return resumeEachPass(makeCoroutine(fn, args));
}

std::shared_ptr<eng::Thread> startLuaThread(eng::Scheduler& scheduler, const FunctionRef& fn, std::vector<Value> args) {
  return scheduler.start(luaThreadTask(fn, std::move(args)));
}

}  // namespace lua
