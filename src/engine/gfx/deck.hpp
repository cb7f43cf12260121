#pragma once
// A deck: numbered pictures that props draw. Picture numbers are 1-based; 0 draws nothing.
//
// Corner order, for every deck: a quad's four corners run bottom-left, bottom-right, top-right,
// top-left, and a quad's texture corners pair with its geometry corners in that order. A rectangle
// (x0, y0, x1, y1) stands for the corners (x0, y1), (x1, y1), (x1, y0), (x0, y0): for a geometry
// rectangle whose (x0, y0) is its top-left corner (as deck files give them, y negated) and a
// texture rectangle whose (u0, v0) is its top-left corner (v grows downward, 0 at the image's top
// row), that is bottom-left, bottom-right, top-right, top-left, so the picture comes out upright.
#include <optional>

#include "engine/rect.hpp"
#include "engine/transform.hpp"

namespace eng {

struct DrawContext;

// The corners of a rectangle in the deck corner order.
inline void rectCorners(const Rect& r, Vec2 out[4]) {
  out[0] = {r.x0, r.y1};
  out[1] = {r.x1, r.y1};
  out[2] = {r.x1, r.y0};
  out[3] = {r.x0, r.y0};
}

class Deck {
 public:
  virtual ~Deck() = default;
  // Draws picture `index` (already remapped) in the prop's model space.
  virtual void draw(DrawContext& dc, unsigned index) const = 0;
  // The model-space box of picture `index`; nullopt when it draws nothing.
  virtual std::optional<Rect> bounds(unsigned index) const = 0;
  // Draws picture `index` into one grid cell (a model-space rectangle, x0 < x1, y0 < y1), mirrored
  // as the flags say. The default fits the picture's bounds to the cell.
  virtual void drawCell(DrawContext& dc, unsigned index, const Rect& cell, bool flipX, bool flipY) const;
  // Whether drawCell of picture `index` paints its whole cell with fully opaque texels (before
  // colour, blend and shader, which the caller checks). The default is no.
  virtual bool opaqueCell(unsigned /*index*/) const { return false; }
  // The part of its cell that drawCell of picture `index` can paint anything into, as fractions
  // of the cell from its top-left corner, upright (before flips): (0, 0, 1, 1) when not known,
  // nullopt when the picture is clear all over.
  virtual std::optional<Rect> paintedPart(unsigned /*index*/) const { return Rect{0, 0, 1, 1}; }
};

}  // namespace eng
