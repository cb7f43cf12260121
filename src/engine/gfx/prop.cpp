/*
 * Works out what a prop shows from its grid, deck, index and remapper, and passes the drawing on
 * through a shared DrawContext. A grid takes precedence over the single picture. draw needs
 * beginDraw to fill in matrix, clip, colour, blend and shader first, whereas addCover works these
 * tests out for itself and adds only to the mask.
 */
#include "engine/gfx/prop.hpp"

#include <cmath>

#include "engine/gfx/deck.hpp"
#include "engine/gfx/deck_remapper.hpp"
#include "engine/gfx/grid.hpp"
#include "engine/gfx/internal/draw_context.hpp"
#include "engine/gfx/shader.hpp"

namespace eng {

Color Prop::drawColor() const { return colorSource_ ? color_ * colorSource_->value() : color_; }

std::optional<Rect> Prop::getBounds() const {
  if (frame_) return frame_;
  if (grid_) return grid_->extent();
  if (!deck_) return std::nullopt;
  const unsigned idx = remapper_ ? remapper_->remap(index_) : index_;
  if (idx == 0) return std::nullopt;
  return deck_->bounds(idx);
}

bool Prop::inside(double worldX, double worldY, double pad) const {
  const auto b = getBounds();
  if (!b) return false;
  // A prop scaled to nothing covers no point (its inverse would send every point to its origin).
  const Affine w = worldMatrix();
  if (w.a * w.d - w.b * w.c == 0) return false;
  const Vec2 m = worldToModel(worldX, worldY);
  return m.x >= b->xMin() - pad && m.x <= b->xMax() + pad && m.y >= b->yMin() - pad && m.y <= b->yMax() + pad;
}

bool Prop::beginDraw(DrawContext& dc) const {
  dc.propsVisited++;
  if (!drawn()) return false;
  dc.toClip = dc.layerToClip * worldMatrix();
  dc.clip.reset();
  if (clip_) {
    // The clip corners go through the layer's matrix alone, so the prop's own transform does not
    // move its clip.
    double x0 = clip_->x0, y0 = clip_->y0, x1 = clip_->x1, y1 = clip_->y1;
    dc.layerToClip.apply(x0, y0);
    dc.layerToClip.apply(x1, y1);
    dc.clip = Rect::spanning(x0, y0, x1, y1);
  }
  dc.color = drawColor();
  dc.blend = blend_;
  dc.shader = shader_ ? shader_.get() : dc.layerShader ? dc.layerShader : dc.defaultShader;
  return true;
}

void Prop::addCover(DrawContext& dc, CoverMask& mask) const {
  if (!grid_ || !deck_ || !visible_ || blend_ != BlendMode::Normal) return;
  dc.toClip = dc.layerToClip * worldMatrix();
  // Cover must never be overstated, or tiles that should show through would be skipped; any doubt
  // about alpha, blending or shader adds nothing.
  if (drawColor().a != 1) return;
  const Shader* shader = shader_ ? shader_.get() : dc.layerShader ? dc.layerShader : dc.defaultShader;
  if (shader && shader->keepsOpacity()) grid_->addCover(dc, *deck_, remapper_.get(), mask);
}

void Prop::draw(DrawContext& dc) const {
  if (!deck_ || !beginDraw(dc)) return;
  if (grid_) {
    dc.opaqueProp = blend_ == BlendMode::Normal && dc.color.a == 1 && dc.shader && dc.shader->keepsOpacity();
    grid_->draw(dc, *deck_, remapper_.get());
    // The context goes on to other props, so the opaque flags must not outlive this grid.
    dc.opaqueProp = dc.opaqueQuad = false;
    return;
  }
  const unsigned idx = remapper_ ? remapper_->remap(index_) : index_;
  if (idx != 0) deck_->draw(dc, idx);
}

bool Prop::getAttr(Attr a, double& out) const {
  if (a == Attr::Index) {
    out = index_;
    return true;
  }
  return getColorAttr(color_, a, out) || Transform::getAttr(a, out);
}

bool Prop::setAttr(Attr a, double v) {
  if (a == Attr::Index) {
    // The small addition absorbs rounding in animated values: 2.9999999 gives 3, while 2.5 still
    // gives 2. Zero and below become 0, because converting a negative double to unsigned is
    // undefined.
    index_ = v <= 0 ? 0u : static_cast<unsigned>(std::floor(v + 1e-6));
    return true;
  }
  return setColorAttr(color_, a, v) || Transform::setAttr(a, v);
}

}  // namespace eng
