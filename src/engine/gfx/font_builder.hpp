#pragma once
// Builds a bitmap font at run time from a TrueType file with FreeType: the given characters
// rendered at a pixel size and packed into one atlas (a power of two wide and high, glyphs 2
// texels apart). The same inputs always give the same font and atlas.
#include <memory>
#include <string>

#include "engine/gfx/bitmap_font.hpp"

namespace eng {

std::shared_ptr<BitmapFont> buildFontFromTtf(const std::string& ttfPath, int pixelSize, const std::string& characters,
                                             std::string* error = nullptr);

}  // namespace eng
