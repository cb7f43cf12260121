#pragma once
// Compiling content chunks. Only source text is accepted: a precompiled chunk (first byte ESC, the
// start of the bytecode signature "\x1bLua") is refused, since the interpreter does not verify
// bytecode. Chunks are named after their file, so messages read "path:line: ...".
#include <string>
#include <string_view>

struct lua_State;

namespace lua::detail {

// Compiles text and pushes the chunk's function; throws lua::Error with the loader's message.
void loadChunk(lua_State* L, std::string_view text, const std::string& name);

// The whole file; throws lua::Error "cannot open <path>" when it cannot be read.
std::string readChunkFile(const std::string& path);

}  // namespace lua::detail
