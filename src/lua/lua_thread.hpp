#pragma once
// Lua functions as engine threads. The function runs as a Lua coroutine that the engine thread
// resumes once per pass, so each coroutine.yield() waits one frame. An error in it is logged in
// the content error's format ("error: " and the message, then the coroutine's traceback) and ends
// that thread only.
//
// Resuming from a C++ coroutine is safe: the Lua coroutine has its own stack, and lua_resume
// catches every Lua error inside itself, so no longjmp leaves it. Lua 5.1 cannot yield across a C
// call boundary: a yield from inside a pcall, a metamethod or a C++ function called from Lua is an
// error of that thread ("attempt to yield across metamethod/C-call boundary").
#include <memory>
#include <vector>

#include "engine/scheduler.hpp"
#include "lua/value.hpp"

namespace lua {

// The task that runs fn(args) as a coroutine; the coroutine is made at once, so argument
// errors are thrown here.
eng::Task<> luaThreadTask(const FunctionRef& fn, std::vector<Value> args = {});

// Starts that task on a new thread of the scheduler (first resumed on the next pass).
std::shared_ptr<eng::Thread> startLuaThread(eng::Scheduler& scheduler, const FunctionRef& fn,
                                            std::vector<Value> args = {});

}  // namespace lua
