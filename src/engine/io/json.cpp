/*
 * Turns the JSON library's parse exceptions into nullopt and a message, and writes text with a
 * handler that replaces invalid UTF-8 instead of throwing.
 */
#include "engine/io/json.hpp"

namespace eng {

std::optional<Json> parseJson(std::string_view text, std::string* error) {
  try {
    return Json::parse(text);
  } catch (const Json::exception& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

std::string toJson(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace eng
