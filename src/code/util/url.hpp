#pragma once
// Form encoding for the HTTP clients.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace game::url {

// Escapes "&", "=", "+", "%", "#" and every control character (0-31, 127) as "%" and two upper-case
// hex digits, then turns spaces into "+". Every other byte passes unchanged. "%" and "#" are escaped
// too so that any server decodes the text back to exactly what was sent.
std::string escape(std::string_view text);
// A number is escaped as its usual decimal text.
std::string escape(double number);

// "k1=v1&k2=v2..." with escaped keys and values, in the order given ("" when empty).
std::string encode(const std::vector<std::pair<std::string, std::string>>& fields);

}  // namespace game::url
