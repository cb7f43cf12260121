#pragma once
// zlib compression in the zlib stream format (header and checksum), as the save file uses it.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// Compresses at the given level (0 to 9, or -1 for zlib's default).
std::string deflateBytes(std::string_view bytes, int level);

// Decompresses one whole zlib stream. Fails (nullopt, with the reason in *error) on corrupt data,
// on a stream that ends early, on bytes after the stream's end, and when the output would grow
// beyond maxSize bytes.
std::optional<std::string> inflateBytes(std::string_view bytes, std::size_t maxSize, std::string* error = nullptr);

}  // namespace eng
