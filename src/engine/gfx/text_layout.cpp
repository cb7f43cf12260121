/*
 * Turns coloured spans into glyph boxes in three steps: each byte of text becomes a Char with its
 * scaled advance, breakLines splits the run of Chars into lines, and the last loop finds where
 * each line starts and moves x along it. Advances are scaled before breaking, so wrapping and
 * alignment work in the units of the rectangle.
 */
#include "engine/gfx/text_layout.hpp"

namespace eng {

namespace {

struct Char {
  std::uint32_t code;
  const Glyph* glyph;
  double advance;
  std::optional<Color> color;
};

using Line = std::vector<Char>;

double widthOf(const Line& line, std::size_t end) {
  // Trailing spaces take no room for alignment.
  while (end > 0 && line[end - 1].code == ' ') --end;
  double w = 0;
  for (std::size_t i = 0; i < end; ++i) w += line[i].advance;
  return w;
}

// Gives at least one line: empty text yields a single empty line, and a newline at the end adds an
// empty last one.
std::vector<Line> breakLines(const std::vector<Char>& chars, double maxWidth, bool wrap) {
  std::vector<Line> lines(1);
  double x = 0;
  for (const Char& c : chars) {
    Line& line = lines.back();
    if (c.code == '\n') {
      lines.emplace_back();
      x = 0;
      continue;
    }
    // Spaces do not start a wrap and may hang past the edge. A letter wider than the rectangle
    // stays on an empty line, since breaking there would gain nothing.
    if (wrap && c.code != ' ' && !line.empty() && x + c.advance > maxWidth + 1e-9) {
      // Break at the last space of the line when there is one, else before this letter.
      std::size_t space = line.size();
      while (space > 0 && line[space - 1].code != ' ') --space;
      // With maxWidth 50 and advances of 10, "abc defg" breaks at "e": "d" moves to the new line,
      // "abc" stays, and x restarts at 10.
      Line rest;
      if (space > 0) {
        rest.assign(line.begin() + static_cast<std::ptrdiff_t>(space), line.end());
        line.resize(space - 1);  // the space itself goes
        while (!line.empty() && line.back().code == ' ') line.pop_back();
      }
      // Growing the vector can move its lines and leave the reference "line" dangling, so the code
      // below goes through lines.back().
      lines.push_back(std::move(rest));
      x = widthOf(lines.back(), lines.back().size());
    }
    lines.back().push_back(c);
    x += c.advance;
  }
  return lines;
}

}  // namespace

TextLayout layoutText(const BitmapFont& font, const std::vector<TextSpan>& spans, const TextStyle& style) {
  TextLayout out;
  const double scale = font.size > 0 ? (style.size > 0 ? style.size : font.size) / font.size : 1;
  std::vector<Char> chars;
  for (const TextSpan& span : spans)
    for (unsigned char ch : span.text) {
      const Glyph* g = font.glyph(ch);
      // A byte without a glyph is kept with no advance, so a newline still reaches breakLines.
      chars.push_back({ch, g, g ? g->advance * scale : 0, span.color});
    }
  const Rect& r = style.rect;
  const std::vector<Line> lines = breakLines(chars, r.width(), style.wordWrap);
  out.lineHeight = font.lineHeight * scale * style.lineSpacing;
  const double block = out.lineHeight * static_cast<double>(lines.size());
  double top = r.yMin();
  if (style.vAlign == VAlign::Center) top += (r.height() - block) / 2;
  if (style.vAlign == VAlign::Bottom) top = r.yMax() - block;
  for (std::size_t li = 0; li < lines.size(); ++li) {
    const Line& line = lines[li];
    const double w = widthOf(line, line.size());
    out.lineWidths.push_back(w);
    double x = r.xMin();
    if (style.hAlign == HAlign::Center) x += (r.width() - w) / 2;
    if (style.hAlign == HAlign::Right) x = r.xMax() - w;
    const double baseline = top + out.lineHeight * static_cast<double>(li) + font.ascent * scale;
    for (const Char& c : line) {
      if (c.glyph && c.glyph->width > 0 && c.glyph->height > 0) {
        const double x0 = x + c.glyph->bearingX * scale, y0 = baseline - c.glyph->bearingY * scale;
        out.glyphs.push_back({c.glyph, {x0, y0, x0 + c.glyph->width * scale, y0 + c.glyph->height * scale}, c.color});
      }
      x += c.advance;
    }
  }
  return out;
}

}  // namespace eng
