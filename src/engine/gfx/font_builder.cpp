/*
 * Renders each requested character with FreeType into its own coverage buffer, then closes
 * FreeType and works from those copies. The glyphs are packed at growing widths until the atlas is
 * no taller than wide, or the width reaches 4096. Their coverage then becomes the alpha of a white
 * atlas, and their places become texture coordinates.
 */
#include "engine/gfx/font_builder.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "engine/gfx/texture.hpp"

namespace eng {

namespace {

struct Rendered {
  Glyph glyph;
  int w = 0, h = 0;
  std::vector<std::uint8_t> coverage;
  int x = 0, y = 0;  // place in the atlas
};

// Shelf packing into a fixed width; returns the height used.
int pack(std::vector<Rendered>& glyphs, int width, int pad) {
  // With width 128 and pad 2, glyphs 50 wide go to x = 2 and 54; the third would need 106 + 50 + 2
  // = 158, so it starts a new shelf. If all are 20 high, that shelf is at y = 24 and the height
  // used is 46.
  int x = pad, y = pad, shelf = 0;
  for (auto& g : glyphs) {
    if (x + g.w + pad > width) x = pad, y += shelf + pad, shelf = 0;
    g.x = x, g.y = y;
    x += g.w + pad;
    shelf = std::max(shelf, g.h);
  }
  return y + shelf + pad;
}

int nextPow2(int v) {
  int p = 1;
  while (p < v) p <<= 1;
  return p;
}

}  // namespace

std::shared_ptr<BitmapFont> buildFontFromTtf(const std::string& ttfPath, int pixelSize, const std::string& characters,
                                             std::string* error) {
  auto fail = [&](const std::string& m) -> std::shared_ptr<BitmapFont> {
    if (error) *error = m;
    return nullptr;
  };
  if (pixelSize <= 0) return fail("pixel size must be positive");
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib)) return fail("FreeType did not start");
  FT_Face face = nullptr;
  if (FT_New_Face(lib, ttfPath.c_str(), 0, &face)) {
    FT_Done_FreeType(lib);
    return fail("cannot open font " + ttfPath);
  }
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
  auto font = std::make_shared<BitmapFont>();
  font->size = static_cast<float>(pixelSize);
  // FreeType gives these metrics in 1/64 pixel. Its descender is negative below the baseline, so
  // descent is negated to come out positive.
  font->lineHeight = static_cast<float>(face->size->metrics.height) / 64.0f;
  font->ascent = static_cast<float>(face->size->metrics.ascender) / 64.0f;
  font->descent = -static_cast<float>(face->size->metrics.descender) / 64.0f;

  // The set drops duplicates and fixes the packing order, whatever order the caller used. Each
  // byte is one character code; unsigned keeps bytes above 127 from turning negative.
  const std::set<unsigned char> codes(characters.begin(), characters.end());
  std::vector<Rendered> rendered;
  for (unsigned char c : codes) {
    // A character that fails to load is left out of the font and does not fail the build.
    if (FT_Load_Char(face, c, FT_LOAD_RENDER)) continue;
    // The face has one glyph slot, which the next load overwrites, so the bitmap is copied out row
    // by row; its rows are pitch bytes apart, the copy's are w.
    const FT_GlyphSlot s = face->glyph;
    Rendered r;
    r.w = static_cast<int>(s->bitmap.width);
    r.h = static_cast<int>(s->bitmap.rows);
    r.coverage.resize(static_cast<std::size_t>(r.w) * r.h);
    for (int y = 0; y < r.h; ++y)
      for (int x = 0; x < r.w; ++x)
        r.coverage[static_cast<std::size_t>(y) * r.w + x] = s->bitmap.buffer[y * s->bitmap.pitch + x];
    r.glyph.code = c;
    r.glyph.advance = static_cast<float>(s->advance.x) / 64.0f;
    r.glyph.bearingX = static_cast<float>(s->bitmap_left);
    r.glyph.bearingY = static_cast<float>(s->bitmap_top);
    r.glyph.width = static_cast<float>(r.w);
    r.glyph.height = static_cast<float>(r.h);
    rendered.push_back(std::move(r));
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);

  const int pad = 2;
  int width = 128, height = 0;
  // Each pass overwrites the glyph places, so those that remain belong to the final width.
  for (;; width *= 2) {
    height = pack(rendered, width, pad);
    if (height <= width || width >= 4096) break;
  }
  height = nextPow2(height);
  Image atlas(width, height);
  // White everywhere, even between glyphs, so linear filtering at an edge blends only alpha and
  // brings in no dark fringe.
  for (std::size_t i = 0; i < atlas.pixels.size(); i += 4)
    atlas.pixels[i] = atlas.pixels[i + 1] = atlas.pixels[i + 2] = 255;
  for (auto& r : rendered) {
    for (int y = 0; y < r.h; ++y)
      for (int x = 0; x < r.w; ++x) atlas.at(r.x + x, r.y + y)[3] = r.coverage[static_cast<std::size_t>(y) * r.w + x];
    r.glyph.u0 = static_cast<float>(r.x) / static_cast<float>(width);
    r.glyph.v0 = static_cast<float>(r.y) / static_cast<float>(height);
    r.glyph.u1 = static_cast<float>(r.x + r.w) / static_cast<float>(width);
    r.glyph.v1 = static_cast<float>(r.y + r.h) / static_cast<float>(height);
    font->addGlyph(r.glyph);
  }
  // The texture has to be made before the atlas is moved into the font below.
  auto tex = Texture::fromImage(atlas, ttfPath + "@" + std::to_string(pixelSize));
  tex->setFilter(TextureFilter::Linear);
  font->setTexture(tex);
  font->setAtlas(std::move(atlas));
  return font;
}

}  // namespace eng
