#pragma once
// A deck of pictures made of several textured quads on one texture (atlas sprites, flipbooks).
//
// It holds four numbered lists, all 1-based: texture quads, geometry quads, pairs (a texture quad
// drawn on a geometry quad) and pictures (a run of consecutive pairs, drawn in order, later pairs
// over earlier ones). Corners follow the deck corner order (deck.hpp): bottom-left, bottom-right,
// top-right, top-left.
//
// Rotated pictures: an atlas may store a picture turned 90 degrees clockwise (its width along the
// atlas's height). The loader then gives the texture quad the corners (x0, y0), (x0, y1), (x1, y1),
// (x1, y0) of its atlas rectangle: the picture's bottom-left corner is the rectangle's top-left
// corner in the atlas, and the picture is drawn upright again. setUVRotatedRect does exactly that.
#include <array>
#include <memory>
#include <vector>

#include "engine/gfx/deck.hpp"

namespace eng {

class Texture;

class QuadListDeck : public Deck {
 public:
  using Quad = std::array<Vec2, 4>;

  void setTexture(std::shared_ptr<Texture> t) { texture_ = std::move(t); }
  const std::shared_ptr<Texture>& texture() const { return texture_; }

  void reserveUVQuads(std::size_t n) { uvQuads_.assign(n, Quad{}); }
  void setUVRect(std::size_t k, double x0, double y0, double x1, double y1);
  void setUVRotatedRect(std::size_t k, double x0, double y0, double x1, double y1);
  void setUVQuad(std::size_t k, const Quad& corners);

  void reserveQuads(std::size_t n) { quads_.assign(n, Quad{}); }
  void setRect(std::size_t k, double x0, double y0, double x1, double y1);
  void setQuad(std::size_t k, const Quad& corners);

  void reservePairs(std::size_t n) { pairs_.assign(n, Pair{}); }
  void setPair(std::size_t k, std::size_t uvQuad, std::size_t quad);

  void reserveLists(std::size_t n) { lists_.assign(n, List{}); }
  void setList(std::size_t k, std::size_t basePair, std::size_t size);

  std::size_t pictureCount() const { return lists_.size(); }
  // The texture and geometry corners of pair number j of picture `index` (0-based j), for tests
  // and tools; false when there is no such pair.
  bool pairCorners(unsigned index, std::size_t j, Quad& uv, Quad& pos) const;

  void draw(DrawContext& dc, unsigned index) const override;
  std::optional<Rect> bounds(unsigned index) const override;
  // A picture of one pair, an upright rectangle showing an upright rectangle of texels that are all
  // opaque (with the texel around it that linear sampling reaches), fills its cell opaquely.
  bool opaqueCell(unsigned index) const override;

 private:
  struct Pair {
    std::size_t uv = 0, quad = 0;
  };
  struct List {
    std::size_t base = 0, size = 0;
  };
  std::shared_ptr<Texture> texture_;
  std::vector<Quad> uvQuads_, quads_;
  std::vector<Pair> pairs_;
  std::vector<List> lists_;
};

}  // namespace eng
