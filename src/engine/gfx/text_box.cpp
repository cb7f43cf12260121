/*
 * Setters store their value and mark the layout stale; the text is parsed and laid out on the next
 * call of layout(), and draw() turns each placed glyph into one textured quad. Until a setter runs
 * again, further draws reuse the cached glyphs.
 */
#include "engine/gfx/text_box.hpp"

#include "engine/gfx/deck.hpp"
#include "engine/gfx/internal/draw_context.hpp"

namespace eng {

void TextBox::setFont(std::shared_ptr<BitmapFont> font) {
  font_ = std::move(font);
  // Replaces a size set earlier, so setTextSize has an effect only when called after setFont.
  style_.size = font_ ? font_->scale() : 0;
  dirty_ = true;
}

void TextBox::setText(std::string text) {
  text_ = std::move(text);
  dirty_ = true;
}

const TextLayout& TextBox::layout() const {
  if (dirty_) {
    layout_ = font_ ? layoutText(*font_, parseTextMarkup(text_), style_) : TextLayout{};
    dirty_ = false;
  }
  return layout_;
}

std::optional<Rect> TextBox::getBounds() const {
  const Rect& r = style_.rect;
  return Rect{r.xMin(), r.yMin(), r.xMax(), r.yMax()};
}

void TextBox::draw(DrawContext& dc) const {
  if (!font_ || !beginDraw(dc)) return;
  const TextLayout& l = layout();
  if (!dc.batch) return;
  const Color base = dc.color;
  for (const PlacedGlyph& g : l.glyphs) {
    Vec2 pos[4], uv[4];
    rectCorners(g.box, pos);  // (x0, y0) is the glyph's top-left in the page's y-down space
    rectCorners(Rect{g.glyph->u0, g.glyph->v0, g.glyph->u1, g.glyph->v1}, uv);
    dc.quad(font_->texture().get(), pos, uv, g.color ? base * *g.color : base);
  }
}

}  // namespace eng
