#pragma once
// A deck of equal tiles cut from one texture (tilesets). Tiles are numbered from 1, row by row from
// the image's top-left corner. All sizes are in texture units (fractions of the image):
//
//   setSize(tilesAcross, tilesDown, cellWidth, cellHeight, cellOffsetX, cellOffsetY, tileWidth, tileHeight)
//
// Tile k sits in cell (col, row) = ((k-1) % across, (k-1) / across); its texture rectangle starts
// at (col * cellWidth + cellOffsetX, row * cellHeight + cellOffsetY) and is tileWidth by tileHeight.
// A padded ("bled") tileset has cells larger than its tiles and an offset that skips the bleed.
// In a grid each tile fills its cell; drawn alone it fills the rectangle set with setRect.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/gfx/deck.hpp"

namespace eng {

class Texture;

class TileDeck : public Deck {
 public:
  void setTexture(std::shared_ptr<Texture> t) { texture_ = std::move(t), known_.clear(); }
  const std::shared_ptr<Texture>& texture() const { return texture_; }
  void setSize(int tilesAcross, int tilesDown, double cellWidth, double cellHeight, double cellOffsetX,
               double cellOffsetY, double tileWidth, double tileHeight);
  void setRect(double x0, double y0, double x1, double y1) { rect_ = {x0, y0, x1, y1}; }
  unsigned tileCount() const { return static_cast<unsigned>(across_ * down_); }

  // The texture rectangle of tile k, (u0, v0) its top-left corner; nullopt outside the deck.
  std::optional<Rect> tileUV(unsigned k) const;

  void draw(DrawContext& dc, unsigned index) const override;
  std::optional<Rect> bounds(unsigned index) const override;
  void drawCell(DrawContext& dc, unsigned index, const Rect& cell, bool flipX, bool flipY) const override;
  bool opaqueCell(unsigned index) const override;
  std::optional<Rect> paintedPart(unsigned index) const override;

 private:
  struct Known {
    std::int8_t opaque = -1;   // -1 not asked yet, else 0 or 1
    std::int8_t painted = -1;  // -1 not asked yet, 0 clear all over, 1 part as given
    Rect part;
  };
  Known& known(unsigned index) const;
  mutable std::vector<Known> known_;  // per tile
  std::shared_ptr<Texture> texture_;
  int across_ = 0, down_ = 0;
  double cellW_ = 0, cellH_ = 0, offX_ = 0, offY_ = 0, tileW_ = 0, tileH_ = 0;
  Rect rect_{-0.5, -0.5, 0.5, 0.5};
};

}  // namespace eng
