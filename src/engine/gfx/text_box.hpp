#pragma once
// A text box: a prop that draws text in a bitmap font inside its rectangle, with word wrap,
// alignment, line spacing and the inline colour markup of text_markup.hpp. A span's colour is
// multiplied by the prop's colour, so a black shadow copy of a coloured text stays black.
// The layout runs with y growing downward (see text_layout.hpp): scale the prop by (1, -1) in a
// y-up layer. Its bounds, for hit tests, are its rectangle.
#include <memory>
#include <string>

#include "engine/gfx/prop.hpp"
#include "engine/gfx/text_layout.hpp"

namespace eng {

class TextBox : public Prop {
 public:
  // Also sets the text size to the font's own (its scale).
  void setFont(std::shared_ptr<BitmapFont> font);
  const std::shared_ptr<BitmapFont>& font() const { return font_; }
  void setTextSize(double pixels) { style_.size = pixels, dirty_ = true; }
  double textSize() const { return style_.size; }
  void setRect(double x0, double y0, double x1, double y1) { style_.rect = {x0, y0, x1, y1}, dirty_ = true; }
  const Rect& rect() const { return style_.rect; }
  void setAlignment(HAlign h, VAlign v = VAlign::Top) { style_.hAlign = h, style_.vAlign = v, dirty_ = true; }
  void setLineSpacing(double factor) { style_.lineSpacing = factor, dirty_ = true; }
  void setWordWrap(bool on) { style_.wordWrap = on, dirty_ = true; }
  void setText(std::string text);
  const std::string& text() const { return text_; }

  const TextLayout& layout() const;

  std::optional<Rect> getBounds() const override;
  void draw(DrawContext& dc) const override;
  void addCover(DrawContext&, CoverMask&) const override {}

 private:
  std::shared_ptr<BitmapFont> font_;
  TextStyle style_;
  std::string text_;
  mutable TextLayout layout_;
  mutable bool dirty_ = true;
};

}  // namespace eng
