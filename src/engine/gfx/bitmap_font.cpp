/*
 * Writes a bitmap font as a text table plus a PNG, and reads such a pair back. save() puts the
 * glyphs out as rows of ten numbers and load() takes them by position, so the column order has to
 * stay the same in both. The picture is found through the name stored in the table, relative to
 * the font file's folder. Failures return false or null, with a message when the caller passed a
 * string for it.
 */
#include "engine/gfx/bitmap_font.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/gfx/plain_data.hpp"
#include "engine/gfx/texture.hpp"

namespace eng {

const Glyph* BitmapFont::glyph(std::uint32_t code) const {
  auto it = glyphs_.find(code);
  // The pointer leads into the map, whose nodes do not move, so adding other glyphs leaves it
  // valid.
  return it == glyphs_.end() ? nullptr : &it->second;
}

namespace {
std::string num(double v) {
  char buf[32];
  // Nine significant digits are enough for a float to read back as the same value, while whole
  // numbers stay short: 36 is written as 36.
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}
}  // namespace

bool BitmapFont::save(const std::string& fontPath, std::string* error) const {
  const std::filesystem::path fp(fontPath);
  // "name.lua" -> "name.png" beside it.
  const std::string pngName = fp.stem().string() + ".png";
  const std::string pngPath = (fp.parent_path() / pngName).string();
  std::ostringstream out;
  out << "-- bitmap font: glyphs are code, advance, bearingX, bearingY, width, height, u0, v0, u1, v1\n";
  out << "return {\n  format = 1,\n  size = " << num(size) << ",\n  lineHeight = " << num(lineHeight)
      << ",\n  ascent = " << num(ascent) << ",\n  descent = " << num(descent) << ",\n  texture = \"" << pngName
      << "\",\n  glyphs = {\n";
  // The map iterates in ascending code order, so the same glyphs come out in the same order each
  // time.
  for (const auto& [code, g] : glyphs_)
    out << "    { " << code << ", " << num(g.advance) << ", " << num(g.bearingX) << ", " << num(g.bearingY) << ", "
        << num(g.width) << ", " << num(g.height) << ", " << num(g.u0) << ", " << num(g.v0) << ", " << num(g.u1) << ", "
        << num(g.v1) << " },\n";
  out << "  },\n}\n";
  std::error_code ec;
  // An error here is not reported by itself; if the folder is still absent, opening the file fails
  // and the check after writing catches it. A bare file name has no parent and skips this.
  if (!fp.parent_path().empty()) std::filesystem::create_directories(fp.parent_path(), ec);
  std::ofstream f(fontPath, std::ios::binary);
  f << out.str();
  if (!f) {
    if (error) *error = "cannot write " + fontPath;
    return false;
  }
  if (atlas_.empty()) {
    if (error) *error = "the font has no atlas image to save";
    return false;
  }
  return savePng(atlas_, pngPath, error);
}

std::shared_ptr<BitmapFont> BitmapFont::load(const std::string& fontPath, std::string* error) {
  std::ifstream f(fontPath, std::ios::binary);
  if (!f) {
    if (error) *error = "cannot read " + fontPath;
    return nullptr;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  std::string err;
  auto data = readPlainData(ss.str(), &err);
  const PlainValue* glyphs = data ? data->field("glyphs") : nullptr;
  const PlainValue* format = data ? data->field("format") : nullptr;
  // A text that parses but has the wrong shape is refused as well; err is then empty and the
  // message goes without the bracketed detail.
  if (!data || !format || format->number != 1 || !glyphs || glyphs->kind != PlainValue::Kind::Table) {
    if (error) *error = fontPath + ": not a font file" + (err.empty() ? "" : " (" + err + ")");
    return nullptr;
  }
  auto font = std::make_shared<BitmapFont>();
  // A metric that is absent or not a number becomes 0 instead of failing the load.
  auto number = [&](const char* key) {
    const PlainValue* v = data->field(key);
    return v && v->kind == PlainValue::Kind::Number ? static_cast<float>(v->number) : 0.0f;
  };
  font->size = number("size");
  font->lineHeight = number("lineHeight");
  font->ascent = number("ascent");
  font->descent = number("descent");
  for (const PlainValue& g : glyphs->items) {
    // One row of the wrong length rejects the whole font, since its values could not be matched to
    // fields.
    if (g.items.size() != 10) {
      if (error) *error = fontPath + ": a glyph needs 10 numbers";
      return nullptr;
    }
    float v[10];
    for (int k = 0; k < 10; ++k) v[k] = static_cast<float>(g.items[static_cast<std::size_t>(k)].number);
    // The code passes through a float, which holds whole numbers exactly up to 16777216, well
    // above the highest Unicode code point, 1114111. The other nine follow the field order of
    // Glyph.
    font->addGlyph({static_cast<std::uint32_t>(v[0]), v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]});
  }
  // A font file without a texture name still loads, with its metrics and no texture.
  if (const PlainValue* tex = data->field("texture"); tex && tex->kind == PlainValue::Kind::String) {
    auto t = Texture::fromFile((std::filesystem::path(fontPath).parent_path() / tex->text).string());
    t->setFilter(TextureFilter::Trilinear);
    font->setTexture(std::move(t));
  }
  return font;
}

}  // namespace eng
