#pragma once
// Writes a tree of plain values (booleans, numbers, strings and tables of these) as a Lua 5.1
// chunk that returns a rebuilt copy of it, and compiles that text to a precompiled chunk.
//
// The text is what the save-file reader expects compiled output to contain: one table constructor
// with constant keys and values, no nil anywhere, no expressions. Strings use decimal escapes for
// control bytes, DEL and every byte above 127, so any bytes round-trip; whole numbers are written
// as integers and other numbers with the fewest digits that read back as the same double.
#include <optional>
#include <string>
#include <string_view>

#include "lua/value.hpp"

namespace lua {

inline constexpr int kDataChunkMaxDepth = 32;

// "return <value>". Fails (nullopt, reason in *error) on a function, a handle, NaN, a table that
// contains itself, or nesting deeper than kDataChunkMaxDepth.
std::optional<std::string> dataChunkSource(const lua::Value& value, std::string* error = nullptr);

// Compiles Lua source text with the real Lua 5.1 compiler (chunk name "" unless given) and dumps
// it as a precompiled chunk; nothing of it runs. Fails with the compiler's message.
std::optional<std::string> compileChunk(const std::string& source, std::string* error = nullptr,
                                        const std::string& chunkName = "");

// A Lua string literal that reads back as exactly the bytes of `s`, escaped as the chunks above
// write strings.
std::string quotedString(std::string_view s);

// The 12-byte header of a precompiled chunk as this machine's Lua 5.1 writes it.
const std::string& nativeChunkHeader();

}  // namespace lua
