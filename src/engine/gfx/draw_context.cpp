/*
 * Carries geometry from model space through toClip, either to clip-space vertices for the batch or
 * to window pixels for cover tests. Grid uses the visible rectangle to choose cells and the pixel
 * boxes to decide which of them are hidden.
 */
#include "engine/gfx/draw_context.hpp"

#include <algorithm>
#include <limits>

namespace eng {

Rect DrawContext::visibleModelRect() const {
  const double det = toClip.a * toClip.d - toClip.b * toClip.c;
  // A transform that flattens everything has no inverse; Grid takes the empty rectangle as nothing
  // visible.
  if (det == 0) return {0, 0, 0, 0};
  const Affine inv = toClip.inverse();
  double x0 = std::numeric_limits<double>::max(), y0 = x0, x1 = -x0, y1 = -x0;
  const double cx[4] = {-1, 1, 1, -1}, cy[4] = {-1, -1, 1, 1};
  for (int i = 0; i < 4; ++i) {
    double x = cx[i], y = cy[i];
    inv.apply(x, y);
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  return {x0, y0, x1, y1};
}

bool DrawContext::pixelBox(const Rect& model, PixelRect& out) const {
  // With rotation or shear the image of a rectangle is no longer an upright box, so two opposite
  // corners would not describe it.
  if (toClip.b != 0 || toClip.c != 0) return false;
  double x0 = model.xMin(), y0 = model.yMin(), x1 = model.xMax(), y1 = model.yMax();
  toClip.apply(x0, y0);
  toClip.apply(x1, y1);
  const double w = viewport.x1 - viewport.x0, h = viewport.y1 - viewport.y0;
  // Clip -0.5 in a viewport from 0 to 640 lands at 0.5 * 0.5 * 640 = 160. The min and max put the
  // edges in order when the transform mirrors.
  out.x0 = viewport.x0 + (std::min(x0, x1) + 1) * 0.5 * w;
  out.x1 = viewport.x0 + (std::max(x0, x1) + 1) * 0.5 * w;
  out.y0 = viewport.y0 + (std::min(y0, y1) + 1) * 0.5 * h;
  out.y1 = viewport.y0 + (std::max(y0, y1) + 1) * 0.5 * h;
  return true;
}

void DrawContext::quad(Texture* texture, const Vec2 pos[4], const Vec2 uv[4], const Color& c) {
  if (!batch) return;
  Vertex v[4];
  // Which sides of clip space each corner lies beyond: a quad wholly beyond one side shows
  // nothing, and is left out before it can break the batch with its texture or shader.
  unsigned outside = 0xF;
  for (int i = 0; i < 4; ++i) {
    double x = pos[i].x, y = pos[i].y;
    toClip.apply(x, y);
    v[i] = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(uv[i].x), static_cast<float>(uv[i].y),
            c.r, c.g, c.b, c.a};
    // A side's bit survives only if all four corners lie beyond that side, so a quad larger than
    // the screen is kept.
    outside &= (v[i].x < -1 ? 1u : 0u) | (v[i].x > 1 ? 2u : 0u) | (v[i].y < -1 ? 4u : 0u) | (v[i].y > 1 ? 8u : 0u);
  }
  if (outside) return;
  if (!batch->setState(texture, shader, blend, opaqueQuad)) return;
  batch->pushQuad(v);
}

}  // namespace eng
