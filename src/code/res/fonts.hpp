#pragma once
// The thirteen bitmap fonts of the `font` kind, by name and pixel size (the type size in points at
// 163 dots per inch, rounded), each built from "resources/build/serialized-fonts/<name>.lua" and
// its glyph atlas "<name>.png" beside it.
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "code/res/resource_registry.hpp"

namespace eng {
class BitmapFont;
}

namespace game {

struct FontSpec {
  std::string_view name;
  int pixelSize;
};

inline constexpr std::array<FontSpec, 13> kFonts = {{
    {"screebie8", 18},
    {"screebie16", 36},
    {"screebie22", 50},
    {"screebie26", 59},
    {"screebie32", 72},
    {"screebie38", 86},
    {"drsoosbold16", 36},
    {"happyday12", 27},
    {"happyday16", 36},
    {"happyday18", 41},
    {"happyday22", 50},
    {"happyday26", 59},
    {"happyday30", 68},
}};

// Every font has glyphs for exactly these characters.
inline constexpr std::string_view kFontGlyphs =
    " !\"#$%'(),-./0123456789:;?ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

inline constexpr std::string_view kSerializedFontFolder = "resources/build/serialized-fonts/";

// The font factory of one name: reads the font file and its atlas (trilinear filtering). A file that
// cannot be read or is malformed raises; one that holds no font prints the "unable to find
// serialized font" line and gives nothing (the registry then raises).
Resource loadSerializedFont(const std::string& name, const std::string& folder = std::string(kSerializedFontFolder));

// The `font` kind's record of factories, as `resources` takes it.
std::map<std::string, ResourceFactory> fontFactories(const std::string& folder = std::string(kSerializedFontFolder));

// res.font.<name> of the game's registry.
std::shared_ptr<eng::BitmapFont> font(const std::string& name);

}  // namespace game
