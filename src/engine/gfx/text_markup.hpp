#pragma once
// The inline colour markup of text boxes: "<c:RGB>" or "<c:RRGGBB>" (hexadecimal, either case)
// colours the text after it, "<c>" goes back to the box's own colour. Anything else that looks
// like a tag ("<b>", "<c:XYZ>", a lone "<") is ordinary text.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gfx/color.hpp"

namespace eng {

struct TextSpan {
  std::string text;
  std::optional<Color> color;  // none: the box's colour
  bool operator==(const TextSpan&) const = default;
};

// Splits text into spans of one colour each, markup removed; empty spans are left out.
std::vector<TextSpan> parseTextMarkup(std::string_view text);

}  // namespace eng
