/*
 * Turns a Tiled XML map into the text of a Lua table, or throws ExportError at the first thing it
 * cannot accept. The public exportMap makes one Exporter per file; run parses the XML, then the
 * map's size and age are read, then its tilesets, then its layers. That order matters: tile layers
 * measure their cells against width_ and height_ and look each tile up in ranges_, which the
 * tilesets fill. exportPathFor stands apart and works on the text of a path alone, without opening
 * a file.
 */
#include "tmx_export.hpp"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>
#include <vector>

#include "tileset_rules.hpp"

namespace fs = std::filesystem;

namespace tmx {
namespace {

// Tiled keeps mirroring and rotation in the top four bits of a cell, above the tile id, so
// 0x80000005 is tile 5 mirrored horizontally. tileLayer refuses the last two flags and masks off
// the first two before it looks up the id.
constexpr std::uint32_t kFlipX = 0x80000000u, kFlipY = 0x40000000u, kFlipDiagonal = 0x20000000u,
                        kRotateHex = 0x10000000u;

// An absent attribute gives nullopt and an empty one gives an empty string, so callers can tell a
// default from a bad value. libxml2 returns an allocated copy, which has to be released with
// xmlFree.
std::optional<std::string> attr(xmlNode* n, const char* name) {
  xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
  if (!v) return std::nullopt;
  std::string s(reinterpret_cast<const char*>(v));
  xmlFree(v);
  return s;
}

// Joins the text of the node and everything below it. The result is allocated by libxml2 and freed
// here, as in attr.
std::string text(xmlNode* n) {
  xmlChar* v = xmlNodeGetContent(n);
  if (!v) return {};
  std::string s(reinterpret_cast<const char*>(v));
  xmlFree(v);
  return s;
}

// The type test is needed because libxml2 names its text nodes "text": without it, the whitespace
// inside an object would pass for a <text> element and objectGroup would refuse the object.
bool is(xmlNode* n, const char* name) {
  return n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
}

// Direct children only, in document order. Without a name it returns elements of every kind, which
// lets layers keep tile layers, object layers and groups in the order they are drawn.
std::vector<xmlNode*> children(xmlNode* n, const char* name = nullptr) {
  std::vector<xmlNode*> out;
  for (xmlNode* c = n->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE && (!name || is(c, name))) out.push_back(c);
  return out;
}

// The first match among the direct children, or null; later ones of the same name are ignored.
xmlNode* child(xmlNode* n, const char* name) {
  for (xmlNode* c = n->children; c; c = c->next)
    if (is(c, name)) return c;
  return nullptr;
}

// A number as Lua reads it back exactly: whole numbers without a fraction.
std::string num(double v) {
  // Below 1e15 a whole double fits long long exactly, so 32.0 becomes 32 and no exponent appears.
  // Anything else takes the shortest digits that read back as the same double, such as 0.1.
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(v));
    return std::string(buf, r.ptr);
  }
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Builds a double-quoted Lua string. Bytes from 32 up, other than the quote and the backslash,
// pass through unchanged, so UTF-8 text stays as it is.
std::string quote(const std::string& s) {
  std::string out = "\"";
  // Unsigned matters: as a signed char, a UTF-8 byte would be negative and fall into the c < 32
  // case.
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 32) {
          char buf[8];
          // Lua reads up to three decimal digits after a backslash, so all three are written: byte
          // 1 followed by the character 2 must be \0012, since \12 would be a line feed.
          std::snprintf(buf, sizeof buf, "\\%03d", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// Carries the state of a single export. ranges_ is only ever added to, so each map needs a fresh
// Exporter.
class Exporter {
 public:
  Exporter(std::string path, std::string root) : path_(std::move(path)), root_(std::move(root)) {}

  std::string run() {
    // The smart pointer frees the tree even when fail throws from deep inside a layer. All xmlNode
    // pointers used below belong to this tree and die with it. NONET stops network fetches; the
    // other two options silence libxml2's own printing, since the error is reported through fail.
    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(
        xmlReadFile(path_.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR), xmlFreeDoc);
    if (!doc) {
      const xmlError* e = xmlGetLastError();
      std::string why = e && e->message ? e->message : "not readable";
      while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
      // A line of 0 means the error has no place in the text, so the message then stands alone.
      fail(e && e->line ? "line " + std::to_string(e->line) + ": " + why : why);
    }
    xmlNode* map = xmlDocGetRootElement(doc.get());
    if (!map || !is(map, "map")) fail("not a Tiled map (its root element is not <map>)");
    return exportMap(map);
  }

 private:
  // Being noreturn, it lets callers use a value right after the test that refused its absence.
  // Output is built in strings and returned only at the end, so a failed export yields no partial
  // text.
  [[noreturn]] void fail(const std::string& what) const { throw ExportError(path_ + ": " + what); }

  // The fallback covers an absent attribute only; one that is present but malformed is refused.
  // The where text goes in front of the message and brings its own trailing space.
  double number(xmlNode* n, const char* name, std::optional<double> fallback, const std::string& where) const {
    auto v = attr(n, name);
    if (!v) {
      if (fallback) return *fallback;
      fail(where + "has no " + name);
    }
    char* end = nullptr;
    double d = std::strtod(v->c_str(), &end);
    // The whole text must be consumed: "12px" stops at p, and empty text stops where it began.
    // strtod also accepts "inf" and "nan", hence the last test.
    if (end == v->c_str() || *end != '\0' || !std::isfinite(d)) fail(where + name + " \"" + *v + "\" is not a number");
    return d;
  }

  // Accepts "32" and "32.0" alike but refuses 2.5 and -1. The upper bound of 1e8 keeps the cast to
  // int in range.
  int whole(xmlNode* n, const char* name, std::optional<int> fallback, const std::string& where) const {
    double d = number(n, name, fallback ? std::optional<double>(*fallback) : std::nullopt, where);
    if (d != std::floor(d) || d < 0 || d > 1e8)
      fail(where + name + " " + num(d) + " is not a whole number of 0 or more");
    return static_cast<int>(d);
  }

  // Properties as Lua, all values as text (a multi-line text property keeps its element text).
  // typeFallback: written as the "type" property when the element has none of that name.
  std::string properties(xmlNode* owner, const std::string& indent, const std::string& typeFallback = {}) const {
    std::string entries;
    bool hasType = false;
    if (xmlNode* props = child(owner, "properties"))
      for (xmlNode* p : children(props, "property")) {
        auto name = attr(p, "name");
        if (!name) continue;
        // A type property in the file wins over typeFallback, even with an empty value, so the
        // fallback never adds a second type key.
        hasType = hasType || *name == "type";
        auto value = attr(p, "value");
        entries += indent + "  [" + quote(*name) + "] = " + quote(value ? *value : text(p)) + ",\n";
      }
    if (!hasType && !typeFallback.empty()) entries += indent + "  [\"type\"] = " + quote(typeFallback) + ",\n";
    // The bare {} is also a signal: tileset compares against it to leave out tiles that have
    // nothing to say.
    return entries.empty() ? "{}" : "{\n" + entries + indent + "}";
  }

  std::string exportMap(xmlNode* map) {
    std::string orientation = attr(map, "orientation").value_or("orthogonal");
    if (orientation != "orthogonal")
      fail("the map is " + orientation + "; the game reads orthogonal maps only (Map > Map Properties > Orientation)");
    if (attr(map, "infinite").value_or("0") != "0")
      fail("the map is infinite; untick Infinite in Map > Map Properties so that it has a fixed size");
    width_ = whole(map, "width", {}, "the map ");
    height_ = whole(map, "height", {}, "the map ");
    tileW_ = whole(map, "tilewidth", {}, "the map ");
    tileH_ = whole(map, "tileheight", {}, "the map ");
    // A map saved by the Tiled of the 0.7 line (its root has no tiledversion) keeps that line's
    // Lua form: the table assigned to `map`, visibility as 1 or 0, no tileset properties, and
    // flipped cells as signed numbers. Saved again by a newer Tiled, it exports in the newer form.
    older_ = !attr(map, "tiledversion");

    std::string out;
    // A rough size to spare regrowth, at eight characters a cell. The cast comes before the
    // product because 100000 by 100000 cells would overflow an int.
    out.reserve(static_cast<std::size_t>(width_) * height_ * 8 + 4096);
    out += older_ ? "map = {\n" : "return {\n";
    out += "  version = \"1.1\",\n  luaversion = \"5.1\",\n  orientation = \"orthogonal\",\n";
    out += "  width = " + num(width_) + ",\n  height = " + num(height_) + ",\n";
    out += "  tilewidth = " + num(tileW_) + ",\n  tileheight = " + num(tileH_) + ",\n";
    out += "  properties = " + properties(map, "  ") + ",\n";
    out += "  tilesets = {\n";
    for (xmlNode* ts : children(map, "tileset")) out += tileset(ts);
    out += "  },\n  layers = {\n";
    layers(map, true, out);
    out += "  }\n}\n";
    return out;
  }

  // Returns the tileset's Lua entry and records where its ids start. A tileset kept in its own
  // file is not refused here: it gets a stub without tiles, and checkUsable refuses it only when a
  // cell uses it.
  std::string tileset(xmlNode* ts) {
    int firstgid = whole(ts, "firstgid", {}, "a tileset ");
    if (auto source = attr(ts, "source")) {
      // The stub's name comes from the file name, so "../tiles/moon.tsx" gives "moon".
      std::string name = fs::path(*source).stem().string();
      ranges_.push_back({static_cast<std::uint32_t>(firstgid), *source});
      return "    {\n      name = " + quote(name) + ",\n      firstgid = " + num(firstgid) +
             ",\n      filename = " + quote(*source) + ",\n      tiles = {}\n    },\n";
    }
    std::string name = attr(ts, "name").value_or("");
    std::string where = "tileset \"" + name + "\": ";
    ranges_.push_back({static_cast<std::uint32_t>(firstgid), {}});
    xmlNode* image = child(ts, "image");
    if (!image || !attr(image, "source"))
      fail(where +
           "it is a collection of images; the game draws tilesets made from one image (Tileset > New "
           "Tileset > Based on Tileset Image)");
    // The image source is relative to the map's folder, and the game needs it relative to root_.
    // With root_ as the current folder, levels/small/a.tmx naming ../../resources/t.png gives
    // resources/t.png. Both sides are made canonical first so that links and ".." compare alike;
    // the weak form also accepts a path whose last parts do not exist.
    fs::path file = fs::path(path_).parent_path() / *attr(image, "source");
    std::string imagePath = fs::relative(fs::weakly_canonical(file), fs::weakly_canonical(root_)).generic_string();
    // The relative path is empty when the two share no root, as on different drives, and starts
    // with ".." when the image lies above or beside root_.
    if (imagePath.empty() || imagePath.rfind("..", 0) == 0)
      fail(where + "its image " + *attr(image, "source") + " lies outside the game's folder");
    int tw = whole(ts, "tilewidth", {}, where), th = whole(ts, "tileheight", {}, where);
    int spacing = whole(ts, "spacing", 0, where), margin = whole(ts, "margin", 0, where);
    // What the game cannot draw is refused here, in the words of the content checker.
    for (const std::string& fault : tilesetrules::faults(imagePath, spacing, margin)) fail(where + fault);
    // Older Tiled saved no image size: it is read from the image itself.
    int iw = 0, ih = 0;
    // One of the two attributes is enough to take this branch, so an image with a width but no
    // height is refused as incomplete and not measured from its file.
    if (attr(image, "width") || attr(image, "height")) {
      iw = whole(image, "width", {}, where + "image ");
      ih = whole(image, "height", {}, where + "image ");
    } else if (auto size = tilesetrules::pngSize(file.string())) {
      std::tie(iw, ih) = *size;
    } else {
      fail(where + "its image " + imagePath + " gives no size and cannot be read as a PNG file");
    }

    std::string out = "    {\n      name = " + quote(name) + ",\n      firstgid = " + num(firstgid) + ",\n";
    out += "      tilewidth = " + num(tw) + ",\n      tileheight = " + num(th) + ",\n";
    out += "      spacing = " + num(spacing) + ",\n      margin = " + num(margin) + ",\n";
    out += "      image = " + quote(imagePath) + ",\n";
    out += "      imagewidth = " + num(iw) + ",\n      imageheight = " + num(ih) + ",\n";
    if (!older_) out += "      properties = " + properties(ts, "      ") + ",\n";
    out += "      tiles = {\n";
    for (xmlNode* tile : children(ts, "tile")) {
      int id = whole(tile, "id", {}, where + "a tile ");
      // A tile's class (its type before Tiled 1.9) counts as its type property when it has none.
      std::string props = properties(tile, "          ", attr(tile, "class").value_or(attr(tile, "type").value_or("")));
      // The id written for a tile counts within its tileset, while cells hold firstgid plus that
      // id: with firstgid 101, tile 4 appears in a layer as 105.
      if (props == "{}") continue;
      out += "        {\n          id = " + num(id) + ",\n          properties = " + props + "\n        },\n";
    }
    out += "      }\n    },\n";
    return out;
  }

  // Appends to out in document order and passes visibility down, so a visible layer inside a
  // hidden group is written as hidden. Visibility is all a group hands on; its name, opacity and
  // properties are not written. Elements of other kinds, such as tilesets and properties, are
  // passed over.
  void layers(xmlNode* parent, bool visible, std::string& out) {
    for (xmlNode* n : children(parent)) {
      bool v = visible && attr(n, "visible").value_or("1") != "0";
      if (is(n, "layer"))
        out += tileLayer(n, v);
      else if (is(n, "objectgroup"))
        out += objectGroup(n, v);
      else if (is(n, "group"))
        layers(n, v, out);  // a group's layers count as if they stood at the top
      else if (is(n, "imagelayer"))
        fail("image layer \"" + attr(n, "name").value_or("") + "\": the game reads tile layers and object layers only");
    }
  }

  // Rewrites the layer's CSV as a flat Lua list, row by row. The size written is the map's, not
  // the layer's own, which is why the number of cells must match it exactly.
  std::string tileLayer(xmlNode* layer, bool visible) {
    std::string name = attr(layer, "name").value_or("");
    std::string where = "layer \"" + name + "\": ";
    xmlNode* data = child(layer, "data");
    if (!data) fail(where + "it has no data");
    // Data without an encoding attribute is Tiled's XML form, so the message calls it xml.
    std::string encoding = attr(data, "encoding").value_or("xml");
    if (encoding != "csv" || attr(data, "compression"))
      fail(where + "its tiles are stored as " + encoding +
           (attr(data, "compression") ? "+" + *attr(data, "compression") : "") +
           "; set Tile Layer Format to CSV in Map > Map Properties and save again");
    if (child(data, "chunk")) fail(where + "it is stored in chunks of an infinite map; give the map a fixed size");
    std::string csv = text(data);
    std::string out = "    {\n      type = \"tilelayer\",\n      name = " + quote(name) + ",\n";
    out += "      x = 0,\n      y = 0,\n      width = " + num(width_) + ",\n      height = " + num(height_) + ",\n";
    out += std::string("      visible = ") + (older_ ? (visible ? "1" : "0") : (visible ? "true" : "false")) + ",\n";
    out += "      opacity = " + num(number(layer, "opacity", 1.0, where)) + ",\n";
    out += "      properties = " + properties(layer, "      ") + ",\n";
    out += "      encoding = \"lua\",\n      data = {\n        ";
    // count is both the number of cells read and the index of the next one. In a map 10 wide,
    // index 12 is column 2, row 1, both counted from 0.
    std::size_t count = 0, total = static_cast<std::size_t>(width_) * height_;
    const char* p = csv.c_str();
    const char* end = p + csv.size();
    // Commas and blanks alike only separate, so "1,,2" reads as two cells and the gap shows up as
    // a wrong total.
    while (p < end) {
      while (p < end && (*p == ',' || *p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) ++p;
      if (p >= end) break;
      std::uint64_t value = 0;
      // Parsing into 64 bits lets a value above 32 bits be refused instead of wrapping round.
      // from_chars takes no minus sign for an unsigned type, so negative cells are refused too.
      auto r = std::from_chars(p, end, value);
      if (r.ec != std::errc() || value > 0xffffffffull)
        fail(where + "cell " + std::to_string(count + 1) + " is not a tile id");
      p = r.ptr;
      auto v = static_cast<std::uint32_t>(value);
      if (v & (kFlipDiagonal | kRotateHex))
        fail(where + "the tile at column " + std::to_string(count % width_) + ", row " +
             std::to_string(count / width_) +
             " is rotated; the game only mirrors tiles, so undo the rotation (use Flip Horizontally or Flip "
             "Vertically)");
      // An id of 0 is an empty cell and belongs to no tileset, so it skips the lookup.
      std::uint32_t id = v & ~(kFlipX | kFlipY);
      if (id != 0) checkUsable(id, where, count);
      if (count >= total) fail(where + "it holds more than the map's " + std::to_string(total) + " cells");
      if (count > 0) out += (count % width_ == 0) ? ",\n        " : ", ";
      // Cells are written with their mirror bits still set. In the older form kFlipX acts as the
      // sign bit of a 32-bit number: tile 1 mirrored horizontally is 2147483649, and less
      // 4294967296 that gives -2147483647. Mirrored only vertically, it stays positive at
      // 1073741825.
      out += older_ && (v & kFlipX) ? num(static_cast<double>(v) - 4294967296.0) : num(v);
      ++count;
    }
    // Too many cells are caught inside the loop, so this test meets layers that fall short.
    if (count != total) fail(where + "it holds " + std::to_string(count) + " cells, the map " + std::to_string(total));
    out += "\n      }\n    },\n";
    return out;
  }

  // The tileset a cell's id falls in is the one with the greatest firstgid at most the id; one kept
  // in its own file cannot be drawn by the game.
  void checkUsable(std::uint32_t id, const std::string& where, std::size_t cell) const {
    // The ranges need not be sorted, as each candidate is compared with the best so far. With
    // firstgids 1 and 101, id 150 belongs to the second and id 100 to the first. No owner is found
    // when the id lies below every firstgid.
    const Range* owner = nullptr;
    for (const auto& r : ranges_)
      if (r.firstgid <= id && (!owner || r.firstgid > owner->firstgid)) owner = &r;
    std::string at = "the tile at column " + std::to_string(cell % width_) + ", row " + std::to_string(cell / width_);
    if (!owner) fail(where + at + " has id " + std::to_string(id) + ", which no tileset of the map holds");
    if (!owner->source.empty())
      fail(where + at + " is a tile of the tileset " + owner->source +
           ", which is kept in its own file; embed it in the map (Map > Embed Tilesets) and save again");
  }

  // Writes the layer's objects in file order, each with its shape, place, size and properties.
  std::string objectGroup(xmlNode* group, bool visible) {
    std::string name = attr(group, "name").value_or("");
    std::string where = "object layer \"" + name + "\": ";
    std::string out = "    {\n      type = \"objectgroup\",\n      name = " + quote(name) + ",\n";
    out += std::string("      visible = ") + (visible ? "true" : "false") + ",\n";
    out += "      opacity = " + num(number(group, "opacity", 1.0, where)) + ",\n";
    out += "      properties = " + properties(group, "      ") + ",\n      objects = {\n";
    for (xmlNode* o : children(group, "object")) {
      std::string ow = where + "object " + attr(o, "id").value_or("?") + ": ";
      if (attr(o, "gid")) fail(ow + "it is a tile object; place tiles in a tile layer instead");
      // class is asked first and type second, as the attribute's name depends on the Tiled version
      // that saved the map.
      std::string type = attr(o, "class").value_or(attr(o, "type").value_or(""));
      out += "        {\n";
      if (auto id = attr(o, "id")) out += "          id = " + num(whole(o, "id", {}, ow)) + ",\n";
      out += "          name = " + quote(attr(o, "name").value_or("")) + ",\n";
      out += "          type = " + quote(type) + ",\n";
      // Tiled marks every other shape with a child element, so an object without one is a
      // rectangle.
      std::string shape = "rectangle";
      xmlNode* poly = child(o, "polygon");
      xmlNode* line = child(o, "polyline");
      if (poly)
        shape = "polygon";
      else if (line)
        shape = "polyline";
      else if (child(o, "ellipse"))
        shape = "ellipse";
      else if (child(o, "point"))
        shape = "point";
      else if (child(o, "text"))
        fail(ow + "it is a text object, which the game cannot use");
      out += "          shape = " + quote(shape) + ",\n";
      out += "          x = " + num(number(o, "x", {}, ow)) + ",\n          y = " + num(number(o, "y", {}, ow)) + ",\n";
      // Size may be absent, as it is for points and polygons, and then counts as 0; x and y must
      // be given.
      out += "          width = " + num(number(o, "width", 0.0, ow)) + ",\n";
      out += "          height = " + num(number(o, "height", 0.0, ow)) + ",\n";
      if (attr(o, "rotation") && number(o, "rotation", 0.0, ow) != 0)
        fail(ow + "it is rotated; the game places objects unrotated, so set its Rotation to 0");
      out += std::string("          visible = ") + (attr(o, "visible").value_or("1") != "0" ? "true" : "false") + ",\n";
      // Here shape is "polygon" or "polyline" and doubles as the key that holds the points.
      if (poly || line) out += "          " + shape + " = " + points(poly ? poly : line, ow) + ",\n";
      out += "          properties = " + properties(o, "          ") + "\n        },\n";
    }
    out += "      }\n    },\n";
    return out;
  }

  // Turns a list such as "0,0 16,-8" into Lua tables of x and y. The comma must follow x directly;
  // strtod stops after y, and the loop goes on from there. An empty list gives an empty table.
  std::string points(xmlNode* n, const std::string& where) const {
    std::string list = attr(n, "points").value_or("");
    std::string out = "{\n";
    const char* p = list.c_str();
    while (*p) {
      while (*p == ' ') ++p;
      if (!*p) break;
      char* end = nullptr;
      double x = std::strtod(p, &end);
      if (end == p || *end != ',') fail(where + "its points \"" + list + "\" cannot be read");
      p = end + 1;
      double y = std::strtod(p, &end);
      if (end == p) fail(where + "its points \"" + list + "\" cannot be read");
      p = end;
      out += "            { x = " + num(x) + ", y = " + num(y) + " },\n";
    }
    return out + "          }";
  }

 private:
  // Only the start is kept, because a range runs until the next greater firstgid.
  struct Range {
    std::uint32_t firstgid;
    std::string source;  // the file of a tileset kept apart; empty when embedded
  };
  // path_ opens the map, anchors its image paths and heads every error message; root_ is the
  // folder those image paths are rewritten against.
  std::string path_, root_;
  int width_ = 0, height_ = 0, tileW_ = 0, tileH_ = 0;
  std::vector<Range> ranges_;
  bool older_ = false;  // the 0.7 line's form
};

}  // namespace

std::string exportMap(const std::string& path, const std::string& root) {
  Exporter e(path, root);
  return e.run();
}

std::string exportPathFor(const std::string& sourcePath) {
  // Normalising first means "levels/small/../big/a.tmx" is judged as levels/big/a.tmx, and a stray
  // "./" does not count as a part.
  fs::path p = fs::path(sourcePath).lexically_normal();
  auto it = p.begin();
  // The test for an empty path must come before *it is read. Exactly three parts are allowed, so
  // neither levels/a.tmx nor a deeper folder passes.
  if (p.extension() != ".tmx" || it == p.end() || *it != "levels" || std::distance(p.begin(), p.end()) != 3)
    throw ExportError(sourcePath + ": map sources are levels/<folder>/<name>.tmx");
  std::string folder = std::next(it)->string();
  if (folder == "small")
    folder = "levels-small";
  else if (folder == "big")
    folder = "levels-big";
  return "resources/build/tilemap-lua-files/" + folder + "/" + p.stem().string() + ".lua";
}

}  // namespace tmx
