#pragma once
// Stack tracebacks in the interpreter's own format ("stack traceback:" and one "\t" line per
// frame, the middle of a deep stack elided as "\t..."), and the content error's log format.
#include <string>
#include <vector>

struct lua_State;

namespace lua::detail {

// The traceback of L from the given level (0: the running function) on.
std::vector<std::string> tracebackLines(lua_State* L, int level);
std::string joinLines(const std::vector<std::string>& lines);

// Writes "error: " and the message, then the traceback under an empty heading, to the engine log.
void logContentError(const std::string& message, const std::vector<std::string>& traceback);

// A value as Lua's tostring shows it, pushed onto the stack (may call a __tostring metamethod,
// so only call it where a Lua error may unwind).
void pushAsText(lua_State* L, int idx);

}  // namespace lua::detail
