#pragma once
// JSON on nlohmann-json, with helpers that never throw.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

using Json = nlohmann::json;

// The value of a JSON text, or nullopt (with the parser's message in *error) when it is not JSON.
// The whole text must be one value; surrounding whitespace is allowed.
std::optional<Json> parseJson(std::string_view text, std::string* error = nullptr);

// Compact JSON text. Bytes of strings that are not valid UTF-8 become U+FFFD.
std::string toJson(const Json& value);

}  // namespace eng
