#pragma once
// Lays text out in a rectangle: lines broken at "\n" and, with word wrap, before a word that would
// run past the right edge (a word wider than the whole line is broken between letters), each line
// aligned left, centred or right, and the block of lines aligned top, centre or bottom.
//
// Text boxes lay out with y growing downward (a page): the first line is at the rectangle's
// smaller y. A text box prop scaled by (1, -1) therefore shows upright in a y-up layer.
#include <cstdint>
#include <vector>

#include "engine/gfx/bitmap_font.hpp"
#include "engine/gfx/text_markup.hpp"
#include "engine/rect.hpp"

namespace eng {

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

struct TextStyle {
  Rect rect;        // any corner order
  double size = 0;  // pixel size to draw at; 0 means the font's own size
  HAlign hAlign = HAlign::Left;
  VAlign vAlign = VAlign::Top;
  double lineSpacing = 1;  // multiplies the font's line height
  bool wordWrap = true;
};

struct PlacedGlyph {
  const Glyph* glyph = nullptr;
  Rect box;  // (x0, y0) top-left, y down
  std::optional<Color> color;
};

struct TextLayout {
  std::vector<PlacedGlyph> glyphs;  // only glyphs with a picture
  std::vector<double> lineWidths;   // one per line, trailing spaces not counted
  double lineHeight = 0;
};

TextLayout layoutText(const BitmapFont& font, const std::vector<TextSpan>& spans, const TextStyle& style);

}  // namespace eng
