#include "engine/gfx/draw_context.hpp"

#include <algorithm>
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

void DrawContext::quad(Texture* texture, const Vec2 pos[4], const Vec2 uv[4], const Color& c) {
  if (!batch) return;
  if (!batch->setState(texture, shader, blend)) return;
  Vertex v[4];
  for (int i = 0; i < 4; ++i) {
    double x = pos[i].x, y = pos[i].y;
    toClip.apply(x, y);
    v[i] = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(uv[i].x), static_cast<float>(uv[i].y),
            c.r, c.g, c.b, c.a};
  }
  batch->pushQuad(v);
}

}  // namespace eng
