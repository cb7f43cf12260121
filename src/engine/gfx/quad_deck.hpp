#pragma once
// A deck of one textured quad (picture 1): a geometry rectangle and a texture rectangle, paired
// corner to corner as the deck corner order says (deck.hpp). With a repeating texture, texture
// coordinates beyond 0..1 tile the image across the quad.
#include <memory>

#include "engine/gfx/deck.hpp"

namespace eng {

class Texture;

class QuadDeck : public Deck {
 public:
  void setTexture(std::shared_ptr<Texture> t) { texture_ = std::move(t); }
  const std::shared_ptr<Texture>& texture() const { return texture_; }
  void setRect(double x0, double y0, double x1, double y1) { rect_ = {x0, y0, x1, y1}; }
  void setUVRect(double u0, double v0, double u1, double v1) { uv_ = {u0, v0, u1, v1}; }
  const Rect& rect() const { return rect_; }
  const Rect& uvRect() const { return uv_; }

  void draw(DrawContext& dc, unsigned index) const override;
  std::optional<Rect> bounds(unsigned index) const override;

 private:
  std::shared_ptr<Texture> texture_;
  Rect rect_{-0.5, -0.5, 0.5, 0.5};
  Rect uv_{0, 1, 1, 0};  // whole image, upright on a rectangle given bottom-left first
};

}  // namespace eng
