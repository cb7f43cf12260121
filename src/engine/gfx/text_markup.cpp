#include "engine/gfx/text_markup.hpp"

namespace eng {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a colour tag at the start of s ("<c>" or "<c:...>"); its length in `len`.
// Returns false when s does not start with a valid tag; `color` is empty for "<c>".
bool readTag(std::string_view s, std::size_t& len, std::optional<Color>& color) {
  if (s.substr(0, 3) == "<c>") {
    len = 3;
    color.reset();
    return true;
  }
  if (s.substr(0, 3) != "<c:") return false;
  const std::size_t close = s.find('>', 3);
  if (close == std::string_view::npos) return false;
  const std::string_view hex = s.substr(3, close - 3);
  if (hex.size() != 3 && hex.size() != 6) return false;
  int v[6];
  for (std::size_t i = 0; i < hex.size(); ++i)
    if ((v[i] = hexDigit(hex[i])) < 0) return false;
  if (hex.size() == 3)
    color =
        Color{static_cast<float>(v[0]) / 15.0f, static_cast<float>(v[1]) / 15.0f, static_cast<float>(v[2]) / 15.0f, 1};
  else
    color = Color{static_cast<float>(v[0] * 16 + v[1]) / 255.0f, static_cast<float>(v[2] * 16 + v[3]) / 255.0f,
                  static_cast<float>(v[4] * 16 + v[5]) / 255.0f, 1};
  len = close + 1;
  return true;
}

}  // namespace

std::vector<TextSpan> parseTextMarkup(std::string_view text) {
  std::vector<TextSpan> spans;
  TextSpan current;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t len = 0;
    std::optional<Color> color;
    if (text[i] == '<' && readTag(text.substr(i), len, color)) {
      if (!current.text.empty()) spans.push_back(current);
      current = TextSpan{"", color};
      i += len;
    } else {
      current.text += text[i++];
    }
  }
  if (!current.text.empty()) spans.push_back(current);
  return spans;
}

}  // namespace eng
