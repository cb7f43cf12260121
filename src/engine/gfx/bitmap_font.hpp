#pragma once
// A bitmap font: glyph pictures in one texture with their metrics, in pixels at the font's size.
//
// Metrics: `size` is the pixel size the font was made at (text boxes draw at that size unless told
// otherwise), `lineHeight` the distance between baselines, `ascent` the height above the baseline
// of the tallest glyphs. A glyph has its advance, its bearing (left edge from the pen, top edge
// above the baseline), its picture's size, and its texture rectangle with (u0, v0) the top-left.
//
// Font file (written by save, read by load): a Lua 5.1 chunk of plain data, so the game's loader
// may run it as well, which the engine reads itself:
//   return {
//     format = 1, size = 36, lineHeight = 42, ascent = 33, descent = 9,
//     texture = "happyday16.png",          -- beside the font file
//     glyphs = {
//       { 65, 21, 0, 26, 21, 26, 0.0039, 0.0039, 0.0859, 0.1054 },
//       -- code, advance, bearingX, bearingY, width, height, u0, v0, u1, v1
//     },
//   }
// The texture is a PNG of white glyphs whose alpha is their coverage (straight alpha).
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/gfx/image.hpp"

namespace eng {

class Texture;

struct Glyph {
  std::uint32_t code = 0;
  float advance = 0, bearingX = 0, bearingY = 0, width = 0, height = 0;
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

class BitmapFont {
 public:
  float size = 0;
  float lineHeight = 0;
  float ascent = 0;
  float descent = 0;

  void addGlyph(const Glyph& g) { glyphs_[g.code] = g; }
  // nullptr for a code the font has no glyph for (it draws nothing and takes no room).
  const Glyph* glyph(std::uint32_t code) const;
  const std::map<std::uint32_t, Glyph>& glyphs() const { return glyphs_; }

  // The scale text boxes take from the font: its pixel size.
  float scale() const { return size; }

  void setTexture(std::shared_ptr<Texture> t) { texture_ = std::move(t); }
  const std::shared_ptr<Texture>& texture() const { return texture_; }
  // The atlas image of a font built at run time (empty for a loaded font); save writes it.
  void setAtlas(Image atlas) { atlas_ = std::move(atlas); }
  const Image& atlas() const { return atlas_; }

  // Writes the font file and, beside it, its texture named by the file's stem with ".png".
  bool save(const std::string& fontPath, std::string* error = nullptr) const;
  // Reads a font file and the texture it names (trilinear filtering); nullptr with a message on a
  // file that cannot be read or is not a font file.
  static std::shared_ptr<BitmapFont> load(const std::string& fontPath, std::string* error = nullptr);

 private:
  std::map<std::uint32_t, Glyph> glyphs_;
  std::shared_ptr<Texture> texture_;
  Image atlas_;
};

}  // namespace eng
