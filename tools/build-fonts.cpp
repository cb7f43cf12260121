// build-fonts: rasterises the game's thirteen bitmap fonts with FreeType and writes them in the
// engine's font format.
//
//   build-fonts [--root DIR]
//
// For every font of the `font` kind it renders the game's glyph set at the font's pixel size from
// a free typeface of Debian's font packages (installed by scripts/setup) and writes
//   resources/build/serialized-fonts/<name>.lua   the font file (metrics and glyph rectangles)
//   resources/build/serialized-fonts/<name>.png   its glyph atlas
// The same typefaces and sizes always give the same files.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "code/res/fonts.hpp"
#include "engine/gfx/font_builder.hpp"

namespace {

// The typeface of each family: a playful display face and a comic lettering face in its bold cut
// (the thin regular cut made the counters' digits read as outlines beside their shadows).
struct Family {
  std::string_view prefix;
  const char* file;
};
constexpr Family kFamilies[] = {
    {"happyday", "/usr/share/fonts/truetype/leckerli-one/LeckerliOne-Regular.ttf"},
    {"screebie", "/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf"},
    {"drsoosbold", "/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf"},
};

const char* typefaceOf(std::string_view fontName) {
  for (const auto& f : kFamilies)
    if (fontName.substr(0, f.prefix.size()) == f.prefix) return f.file;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path root = ".";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--root") == 0 && i + 1 < argc) {
      root = argv[++i];
    } else {
      std::fprintf(stderr, "usage: build-fonts [--root DIR]\n");
      return 2;
    }
  }
  const std::filesystem::path out = root / game::kSerializedFontFolder;
  int failures = 0;
  for (const auto& spec : game::kFonts) {
    const char* ttf = typefaceOf(spec.name);
    std::string err;
    auto font = ttf ? eng::buildFontFromTtf(ttf, spec.pixelSize, std::string(game::kFontGlyphs), &err) : nullptr;
    if (!font) {
      std::fprintf(stderr, "build-fonts: %.*s: %s\n", static_cast<int>(spec.name.size()), spec.name.data(),
                   ttf ? err.c_str() : "no typeface for this family");
      ++failures;
      continue;
    }
    const std::string path = (out / (std::string(spec.name) + ".lua")).string();
    if (!font->save(path, &err)) {
      std::fprintf(stderr, "build-fonts: %s: %s\n", path.c_str(), err.c_str());
      ++failures;
    }
  }
  if (failures == 0) std::printf("build-fonts: %zu fonts in %s\n", game::kFonts.size(), out.string().c_str());
  return failures == 0 ? 0 : 1;
}
