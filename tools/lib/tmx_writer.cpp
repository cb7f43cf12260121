/*
 * Builds Tiled files as text in memory: Map::text gives a whole .tmx map and tsxText a tileset
 * file of its own. Both rely on tilesetBody for what an embedded and a separate tileset have in
 * common, and each adds the opening and closing tags around it. The map always carries a
 * tiledversion, so the exporter in tmx_export.cpp treats it as the newer form.
 */
#include "tmx_writer.hpp"

#include <charconv>
#include <cmath>

namespace tmxw {
namespace {

// Whole values lose their fraction, so 16.0 gives 16, and 0.5 stays 0.5. A whole value must fit in
// long long.
std::string num(double v) {
  if (v == std::floor(v)) return std::to_string(static_cast<long long>(v));
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Works one character at a time, so the & of an entity just written is not escaped again. Quotes
// are covered because the results stand inside double-quoted attributes.
std::string esc(const std::string& s) {
  std::string o;
  for (char c : s) {
    if (c == '&')
      o += "&amp;";
    else if (c == '<')
      o += "&lt;";
    else if (c == '>')
      o += "&gt;";
    else if (c == '"')
      o += "&quot;";
    else
      o += c;
  }
  return o;
}

// Starts in the middle of the opening tag, at the name attribute, and closes that tag; the caller
// writes what comes before it and the end tag.
std::string tilesetBody(const Tileset& t, const std::string& imagePrefix) {
  // The image is taken as square: 256 pixels with tiles of 32 give 8 columns. tileSize must not be
  // 0.
  const int across = t.imageSize / t.tileSize;
  std::string o = " name=\"" + esc(t.name) + "\" tilewidth=\"" + num(t.tileSize) + "\" tileheight=\"" +
                  num(t.tileSize) + "\" tilecount=\"" + num(t.tileCount()) + "\" columns=\"" + num(across) + "\">\n";
  o += "  <image source=\"" + imagePrefix + esc(t.image) + "\" width=\"" + num(t.imageSize) + "\" height=\"" +
       num(t.imageSize) + "\"/>\n";
  for (const auto& [id, kind] : t.kinds)
    o += "  <tile id=\"" + num(id) + "\">\n   <properties>\n    <property name=\"type\" value=\"" + esc(kind) +
         "\"/>\n   </properties>\n  </tile>\n";
  return o;
}

}  // namespace

std::string Map::text() const {
  std::string o = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // Layers take ids from 1 and the object layer the one after them, so three layers use 1 to 4 and
  // the next free id is 5. Objects have their own count.
  o += "<map version=\"1.10\" tiledversion=\"1.10.2\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"" +
       num(width) + "\" height=\"" + num(height) + "\" tilewidth=\"" + num(tileSize) + "\" tileheight=\"" +
       num(tileSize) + "\" infinite=\"0\" nextlayerid=\"" + num(static_cast<double>(layers.size() + 2)) +
       "\" nextobjectid=\"" + num(static_cast<double>(objects.objects.size() + 1)) + "\">\n";
  for (const auto& t : tilesets) {
    if (!t.tsx.empty()) {
      o += " <tileset firstgid=\"" + num(t.firstgid) + "\" source=\"" + esc(t.tsx) + "\"/>\n";
      continue;
    }
    // Tiled reads image paths relative to the file that holds them, so "../../" suits a map two
    // folders below the root, such as in levels/small/.
    o += " <tileset firstgid=\"" + num(t.firstgid) + "\"" + tilesetBody(t, "../../") + " </tileset>\n";
  }
  int id = 1;
  for (const auto& l : layers) {
    o += " <layer id=\"" + num(id++) + "\" name=\"" + esc(l.name) + "\" width=\"" + num(width) + "\" height=\"" +
         num(height) + "\"" + (l.visible ? "" : " visible=\"0\"") +
         (l.opacity != 1 ? " opacity=\"" + num(l.opacity) + "\"" : "") + ">\n  <data encoding=\"csv\">\n";
    for (int r = 0; r < height; ++r) {
      for (int c = 0; c < width; ++c) {
        // cells lies row by row and must hold width times height values: row 2, column 3 of a map
        // 10 wide is cells[23].
        o += std::to_string(l.cells[static_cast<std::size_t>(r) * width + c]);
        // Every cell but the very last is followed by a comma, also at the end of a row.
        if (!(r == height - 1 && c == width - 1)) o += ',';
      }
      o += '\n';
    }
    o += "</data>\n </layer>\n";
  }
  o += " <objectgroup id=\"" + num(id) + "\" name=\"" + esc(objects.name) + "\">\n";
  int oid = 1;
  for (const auto& ob : objects.objects) {
    o += "  <object id=\"" + num(oid++) + "\"" + (ob.name.empty() ? "" : " name=\"" + esc(ob.name) + "\"") +
         (ob.type.empty() ? "" : " type=\"" + esc(ob.type) + "\"") + " x=\"" + num(ob.x) + "\" y=\"" + num(ob.y) + "\"";
    // A polygon's extent lies in its points, so it gets no width or height.
    if (ob.polygon.empty()) o += " width=\"" + num(ob.width) + "\" height=\"" + num(ob.height) + "\"";
    if (ob.properties.empty() && ob.polygon.empty()) {
      o += "/>\n";
      continue;
    }
    o += ">\n";
    if (!ob.properties.empty()) {
      o += "   <properties>\n";
      for (const auto& [k, v] : ob.properties)
        o += "    <property name=\"" + esc(k) + "\" value=\"" + esc(v) + "\"/>\n";
      o += "   </properties>\n";
    }
    if (!ob.polygon.empty()) {
      o += "   <polygon points=\"";
      for (std::size_t i = 0; i < ob.polygon.size(); ++i)
        o += (i ? " " : "") + num(ob.polygon[i].first) + "," + num(ob.polygon[i].second);
      o += "\"/>\n";
    }
    o += "  </object>\n";
  }
  o += " </objectgroup>\n</map>\n";
  return o;
}

// Has no firstgid, since that number belongs to the map that refers to the tileset.
std::string tsxText(const Tileset& t) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tileset version=\"1.10\" tiledversion=\"1.10.2\"" +
         tilesetBody(t, "../../") + "</tileset>\n";
}

}  // namespace tmxw
