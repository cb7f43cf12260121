/*
 * Joins pairs into form text, with encode passing both sides of each pair through escape.
 */
#include "code/util/url.hpp"

#include "engine/number_text.hpp"

namespace game::url {

std::string escape(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  // Unsigned, because a negative char would pass the c < 32 test and index hex below zero.
  for (unsigned char c : text) {
    if (c == '&' || c == '=' || c == '+' || c == '%' || c == '#' || c < 32 || c == 127) {
      out += '%';
      // High four bits first: "&" is 38, or 0x26, and becomes "%26".
      out += hex[c >> 4];
      out += hex[c & 15];
    } else if (c == ' ') {
      out += '+';
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string escape(double number) { return escape(eng::numberText(number)); }

std::string encode(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string out;
  for (const auto& [k, v] : fields) {
    // The "=" of the first pair makes out non-empty, even for an empty key.
    if (!out.empty()) out += '&';
    out += escape(k);
    out += '=';
    out += escape(v);
  }
  return out;
}

}  // namespace game::url
