/*
 * Resolves a picture number through lists, pairs and quads, and emits one textured quad for each
 * pair that resolves. The setters ignore positions outside the reserved sizes, so each list must
 * be reserved before it is filled, and reserving again resets its entries. The numbers inside
 * pairs and lists are stored unchecked; pairCorners validates them at lookup, and drawing, bounds
 * and the opacity test all go through it.
 */
#include "engine/gfx/quad_list_deck.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/gfx/internal/draw_context.hpp"
#include "engine/gfx/texture.hpp"

namespace eng {

namespace {
QuadListDeck::Quad rectQuad(double x0, double y0, double x1, double y1) {
  QuadListDeck::Quad q;
  rectCorners(Rect{x0, y0, x1, y1}, q.data());
  return q;
}
}  // namespace

void QuadListDeck::setUVRect(std::size_t k, double x0, double y0, double x1, double y1) {
  if (k >= 1 && k <= uvQuads_.size()) uvQuads_[k - 1] = rectQuad(x0, y0, x1, y1);
}

void QuadListDeck::setUVRotatedRect(std::size_t k, double x0, double y0, double x1, double y1) {
  // For the rectangle (0, 0) to (2, 1) the corners are (0, 0), (0, 1), (2, 1), (2, 0), so the
  // picture's bottom edge runs along the atlas's height.
  setUVQuad(k, Quad{Vec2{x0, y0}, Vec2{x0, y1}, Vec2{x1, y1}, Vec2{x1, y0}});
}

void QuadListDeck::setUVQuad(std::size_t k, const Quad& corners) {
  if (k >= 1 && k <= uvQuads_.size()) uvQuads_[k - 1] = corners;
}

void QuadListDeck::setRect(std::size_t k, double x0, double y0, double x1, double y1) {
  if (k >= 1 && k <= quads_.size()) quads_[k - 1] = rectQuad(x0, y0, x1, y1);
}

void QuadListDeck::setQuad(std::size_t k, const Quad& corners) {
  if (k >= 1 && k <= quads_.size()) quads_[k - 1] = corners;
}

void QuadListDeck::setPair(std::size_t k, std::size_t uvQuad, std::size_t quad) {
  if (k >= 1 && k <= pairs_.size()) pairs_[k - 1] = {uvQuad, quad};
}

void QuadListDeck::setList(std::size_t k, std::size_t basePair, std::size_t size) {
  if (k >= 1 && k <= lists_.size()) lists_[k - 1] = {basePair, size};
}

bool QuadListDeck::pairCorners(unsigned index, std::size_t j, Quad& uv, Quad& pos) const {
  if (index < 1 || index > lists_.size()) return false;
  const List& l = lists_[index - 1];
  if (j >= l.size) return false;
  // The base is 1-based and j is 0-based: base 5 with size 3 covers pairs 5, 6 and 7.
  const std::size_t p = l.base + j;
  if (p < 1 || p > pairs_.size()) return false;
  const Pair& pr = pairs_[p - 1];
  // A reserved pair that was never set holds zeros and is rejected here, so it draws nothing.
  if (pr.uv < 1 || pr.uv > uvQuads_.size() || pr.quad < 1 || pr.quad > quads_.size()) return false;
  uv = uvQuads_[pr.uv - 1];
  pos = quads_[pr.quad - 1];
  return true;
}

void QuadListDeck::draw(DrawContext& dc, unsigned index) const {
  if (!texture_ || index < 1 || index > lists_.size()) return;
  const List& l = lists_[index - 1];
  Quad uv, pos;
  // A pair that does not resolve is skipped, and the rest of the picture is still drawn.
  for (std::size_t j = 0; j < l.size; ++j)
    if (pairCorners(index, j, uv, pos)) dc.quad(texture_.get(), pos.data(), uv.data());
}

std::optional<Rect> QuadListDeck::bounds(unsigned index) const {
  if (index < 1 || index > lists_.size()) return std::nullopt;
  const List& l = lists_[index - 1];
  std::optional<Rect> box;
  Quad uv, pos;
  for (std::size_t j = 0; j < l.size; ++j) {
    if (!pairCorners(index, j, uv, pos)) continue;
    for (const Vec2& c : pos) {
      // Each corner joins the box as a rectangle of no size, so quads that are turned or skewed
      // are measured correctly too.
      const Rect pt{c.x, c.y, c.x, c.y};
      box = box ? box->united(pt) : pt;
    }
  }
  return box;
}

namespace {

// The corners' box when the quad is a rectangle with sides along the axes (either way round).
std::optional<Rect> uprightBox(const QuadListDeck::Quad& q) {
  // The first edge may run along x, or along y for a picture stored turned. In both cases corners
  // 0 and 2 are opposite, which is what the box below relies on.
  const bool alongX = q[0].y == q[1].y && q[2].y == q[3].y && q[0].x == q[3].x && q[1].x == q[2].x;
  const bool alongY = q[0].x == q[1].x && q[2].x == q[3].x && q[0].y == q[3].y && q[1].y == q[2].y;
  if (!alongX && !alongY) return std::nullopt;
  const double x0 = std::min(q[0].x, q[2].x), x1 = std::max(q[0].x, q[2].x);
  const double y0 = std::min(q[0].y, q[2].y), y1 = std::max(q[0].y, q[2].y);
  // Written as a negated test so that NaN coordinates fail along with empty boxes.
  if (!(x0 < x1 && y0 < y1)) return std::nullopt;
  return Rect{x0, y0, x1, y1};
}

}  // namespace

bool QuadListDeck::opaqueCell(unsigned index) const {
  if (!texture_ || index < 1 || index > lists_.size() || lists_[index - 1].size != 1) return false;
  Quad uv, pos;
  if (!pairCorners(index, 0, uv, pos) || !uprightBox(pos)) return false;
  const auto box = uprightBox(uv);
  if (!box) return false;
  // Linear sampling reads half a texel past the rectangle's edges: look one texel further.
  const double w = texture_->width(), h = texture_->height();
  // On a texture 64 wide, a box from 0.25 to 0.5 spans texels 16 to 32, and the horizontal limits
  // passed are floor(15.5) = 15 and ceil(32.5) = 33.
  return texture_->opaque(
      static_cast<int>(std::floor(box->xMin() * w - 0.5)), static_cast<int>(std::floor(box->yMin() * h - 0.5)),
      static_cast<int>(std::ceil(box->xMax() * w + 0.5)), static_cast<int>(std::ceil(box->yMax() * h + 0.5)));
}

}  // namespace eng
