#include "engine/gfx/internal/draw_context.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng {

Rect DrawContext::visibleModelRect() const {
  const double det = toClip.a * toClip.d - toClip.b * toClip.c;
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
  if (toClip.b != 0 || toClip.c != 0) return false;
  double x0 = model.xMin(), y0 = model.yMin(), x1 = model.xMax(), y1 = model.yMax();
  toClip.apply(x0, y0);
  toClip.apply(x1, y1);
  const double w = viewport.x1 - viewport.x0, h = viewport.y1 - viewport.y0;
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
    v[i] = {static_cast<float>(x),
            static_cast<float>(y),
            static_cast<float>(uv[i].x),
            static_cast<float>(uv[i].y),
            c.r,
            c.g,
            c.b,
            c.a};
    outside &= (v[i].x < -1 ? 1u : 0u) | (v[i].x > 1 ? 2u : 0u) | (v[i].y < -1 ? 4u : 0u) | (v[i].y > 1 ? 8u : 0u);
  }
  if (outside) return;
  if (clip && !clipQuad(v, *clip)) return;
  if (!batch->setState(texture, shader, blend, opaqueQuad)) return;
  batch->pushQuad(v);
}

bool clipQuad(Vertex v[4], const Rect& box) {
  float x0 = v[0].x, x1 = v[0].x, y0 = v[0].y, y1 = v[0].y;
  for (int i = 1; i < 4; ++i) {
    x0 = std::min(x0, v[i].x), x1 = std::max(x1, v[i].x);
    y0 = std::min(y0, v[i].y), y1 = std::max(y1, v[i].y);
  }
  const float bx0 = static_cast<float>(box.xMin()), bx1 = static_cast<float>(box.xMax());
  const float by0 = static_cast<float>(box.yMin()), by1 = static_cast<float>(box.yMax());
  if (x1 <= bx0 || x0 >= bx1 || y1 <= by0 || y0 >= by1) return false;
  if (x0 >= bx0 && x1 <= bx1 && y0 >= by0 && y1 <= by1) return true;
  // Only a quad square to the screen is cut: each corner on one of the box's two x and two y.
  const float w = x1 - x0, h = y1 - y0;
  if (w <= 0 || h <= 0) return true;
  const float eps = 1e-5f * std::max(w, h);
  const Vertex* corner[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};
  for (int i = 0; i < 4; ++i) {
    const bool right = std::abs(v[i].x - x1) <= eps, top = std::abs(v[i].y - y1) <= eps;
    if (!right && std::abs(v[i].x - x0) > eps) return true;
    if (!top && std::abs(v[i].y - y0) > eps) return true;
    corner[right][top] = &v[i];
  }
  for (auto& col : corner)
    for (auto* c : col)
      if (!c) return true;
  // The texture follows the corners bilinearly, which on a rectangle is what its two triangles
  // draw; a cut corner takes the texture coordinate of its new place.
  auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
  const Vertex c00 = *corner[0][0], c10 = *corner[1][0], c01 = *corner[0][1], c11 = *corner[1][1];
  for (int i = 0; i < 4; ++i) {
    const float nx = std::clamp(v[i].x, bx0, bx1), ny = std::clamp(v[i].y, by0, by1);
    const float s = (nx - x0) / w, t = (ny - y0) / h;
    v[i].x = nx, v[i].y = ny;
    v[i].u = lerp(lerp(c00.u, c10.u, s), lerp(c01.u, c11.u, s), t);
    v[i].v = lerp(lerp(c00.v, c10.v, s), lerp(c01.v, c11.v, s), t);
  }
  return true;
}

}  // namespace eng
