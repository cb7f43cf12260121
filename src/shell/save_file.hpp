#pragma once
// The save file's bytes, from the inside out: the tree written as a Lua 5.1 chunk that returns
// it, compiled (chunk name ""), base64-encoded, deflated at level 9 in the zlib stream format.
// Decoding never runs the chunk: it is read as data (data_chunk_reader.hpp).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "lua/value.hpp"

namespace game {

// Larger files are not read: a save holds a few kilobytes.
inline constexpr std::size_t kMaxSaveFileBytes = 4u << 20;
inline constexpr std::size_t kMaxSaveInflatedBytes = 16u << 20;

// The file's bytes; nullopt (reason in *error) for a tree that cannot be written or whose file
// decodeSaveFile would not take back, so whatever is written is read.
std::optional<std::string> encodeSaveFile(const lua::Value& tree, std::string* error = nullptr);
// The tree; *droppedTooDeep counts the tables cut off below the reader's depth limit.
std::optional<lua::Value> decodeSaveFile(std::string_view bytes, std::string* error = nullptr,
                                         std::size_t* droppedTooDeep = nullptr);

// The precompiled chunk inside a save file's bytes (inflated and decoded), for inspection.
std::optional<std::string> saveFileChunk(std::string_view bytes, std::string* error = nullptr);

}  // namespace game
