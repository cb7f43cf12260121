#pragma once
// Base64 with the standard alphabet and "=" padding.
#include <optional>
#include <string>
#include <string_view>

namespace eng {

std::string base64Encode(std::string_view bytes);

// The bytes, or nullopt for text that is not base64: a character outside the alphabet (whitespace
// included), a length that is not a multiple of four, or misplaced padding.
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace eng
