#pragma once
// State shared by everything that talks to one interpreter. The Runtime owns it; references into
// the interpreter (functions, tables) hold it weakly, so they outlive the Runtime harmlessly.
#include <memory>
#include <string>

struct lua_State;

namespace lua::detail {

struct Core {
  lua_State* L = nullptr;
  bool closing = false;             // lua_close is running: registry slots are not released
  bool firstArgumentPrint = false;  // Android: print writes only its first argument
  std::string lastLoggedError;      // the last message the content's `error` wrote to the log
  bool automaticCollection = true;  // the collector runs as memory grows (Lua's default)
  std::weak_ptr<Core> self;
};

// Makes c findable from L and every coroutine of it.
void attachCore(lua_State* L, Core* c);
// The Core of the interpreter that L (or a coroutine of it) belongs to.
Core* coreOf(lua_State* L);
std::shared_ptr<Core> sharedCoreOf(lua_State* L);

}  // namespace lua::detail
