// build-art: makes the game's pictures from the art sources under art/.
//
//   build-art [--root DIR] [--jobs N] [--force] [NAME...]
//
// For every manifest art/decks/<Name>.txt (format: tools/lib/art_manifest.hpp) it draws each
// picture (tools/lib/art_draw.hpp, or an SVG under art/svg/), packs them into one atlas and writes
//   resources/<Name>.fla.png   the atlas, a power-of-two image
//   resources/<Name>.fla.lua   the deck file (a sprite deck, or a flipbook with fps and frames)
// art/textures.txt lists the single textures loaded by path (resources/<file>.png) and the tileset
// images of the maps, whose padded copies go to resources/build/bled-tilesets/<file>.png.
// The SD_ constants of all manifests go to resources/build/sprite-indices.lua (the C++ header
// with the same values is made at compile time by tools/lib/sprite_indices_main.cpp).
//
// Conventions of the deck files written here:
// - Atlas rectangles (uvRects) are fractions 0..1 of the atlas, y growing downward, (x0, y0) the
//   top-left corner. Pictures are packed on shelves with a 2-texel margin around each (the first
//   starts at texel 2); each picture's edge texels are copied one texel out into its margin so
//   that filtering at the edges of stretched pieces shows no seam.
// - r = true: the atlas holds the picture turned 90 degrees clockwise; its rectangle is then the
//   picture's height wide and its width high. The loader hands the corners (x0, y0), (x0, y1),
//   (x1, y1), (x1, y0) to the renderer's corner order bottom-left, bottom-right, top-right,
//   top-left, which turns it upright again. A picture is stored turned when it is taller than
//   wide (and the atlas then still fits), so every shelf holds wide pictures.
// - Quads are in stage pixels relative to the sprite's origin with y growing downward. A
//   rectangle with x0 > x1 is drawn mirrored. Four-corner quads list v0..v3 as bottom-left,
//   bottom-right, top-right, top-left of the upright picture (in y-down terms: (-w/2, h/2),
//   (w/2, h/2), (w/2, -h/2), (-w/2, -h/2)), turned by qrot degrees clockwise on screen.
// - Sprites take the prims in order; an empty sprite has size 0 and the base of the next one.
// - Flipbooks: frame i has start i - 1 and id i, and shows sprite i of the file's own deck.
// Rebuilds: each output group keeps a stamp under resources/build/stamps/ with a hash of its
// manifest, the SVG files it uses and this tool's binary; a group whose stamp matches and whose
// files exist is skipped. Groups are built in parallel (--jobs, default: the number of cores).
#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "lib/art_draw.hpp"
#include "lib/art_manifest.hpp"
#include "lib/build_options.hpp"
#include "lib/tileset_art.hpp"
#include "lib/worldmap_art.hpp"

namespace fs = std::filesystem;
using art::Manifest;
using art::Params;

namespace {

const int kMargin = 2;

// ---- hashing for stamps -----------------------------------------------------------------------

struct Hash {
  uint64_t h = 1469598103934665603ull;
  void add(const std::string& s) {
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    h = (h ^ 0xff) * 1099511628211ull;
  }
  std::string hex() const {
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016" PRIx64, h);
    return buf;
  }
};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// ---- images -----------------------------------------------------------------------------------

struct Image {
  int w = 0, h = 0;
  std::vector<uint32_t> px;  // premultiplied ARGB, as cairo keeps it
  Image() = default;
  Image(int w_, int h_) : w(w_), h(h_), px(static_cast<std::size_t>(w_) * h_, 0) {}
  uint32_t& at(int x, int y) { return px[static_cast<std::size_t>(y) * w + x]; }
  uint32_t at(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
};

Image fromSurface(cairo_surface_t* s) {
  cairo_surface_flush(s);
  Image img(cairo_image_surface_get_width(s), cairo_image_surface_get_height(s));
  int stride = cairo_image_surface_get_stride(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  for (int y = 0; y < img.h; ++y) std::memcpy(&img.at(0, y), data + static_cast<std::size_t>(y) * stride, img.w * 4);
  return img;
}

void writePng(const Image& img, const std::string& path) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.w, img.h);
  int stride = cairo_image_surface_get_stride(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  for (int y = 0; y < img.h; ++y)
    std::memcpy(data + static_cast<std::size_t>(y) * stride, img.px.data() + static_cast<std::size_t>(y) * img.w,
                img.w * 4);
  cairo_surface_mark_dirty(s);
  fs::create_directories(fs::path(path).parent_path());
  std::string tmp = path + ".tmp";
  cairo_status_t st = cairo_surface_write_to_png(s, tmp.c_str());
  cairo_surface_destroy(s);
  if (st != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot write " + path);
  fs::rename(tmp, path);
}

Image render(const std::string& kind, const Params& p, int w, int h, const std::string& artDir) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  try {
    art::drawPicture(cr, kind, p, w, h, artDir);
  } catch (...) {
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    throw;
  }
  cairo_destroy(cr);
  Image img = fromSurface(s);
  cairo_surface_destroy(s);
  return img;
}

// ---- deck building ----------------------------------------------------------------------------

// Keys that place a picture rather than draw it; they are left out of the picture's identity.
const std::set<std::string> kPlacement = {"w",    "h",  "qw",  "qh", "scale", "ox",   "oy",   "qrot",
                                          "flip", "of", "set", "rx", "ry",    "bulb", "skin", "c"};

struct PicSrc {  // a picture to draw: a recipe and the part of its raster that the atlas stores
  std::string kind;
  Params p;
  int w = 0, h = 0;                    // raster size
  int cx = 0, cy = 0, cw = 0, ch = 0;  // stored part
};

struct Quad {
  bool rect = true;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double v[4][2] = {};
};

struct DeckOut {
  std::vector<PicSrc> pics;
  std::map<std::string, int> picIndex;
  std::vector<Quad> quads;
  std::map<std::string, int> quadIndex;
  std::vector<std::pair<int, int>> prims;    // (uv, q), 1-based
  std::vector<std::pair<int, int>> sprites;  // (base, size)
};

int addPic(DeckOut& d, const PicSrc& s) {
  std::string key = s.kind + "|" + s.p.canon(kPlacement) + "|" + std::to_string(s.w) + "x" + std::to_string(s.h) + "|" +
                    std::to_string(s.cx) + "," + std::to_string(s.cy) + "," + std::to_string(s.cw) + "," +
                    std::to_string(s.ch);
  auto it = d.picIndex.find(key);
  if (it != d.picIndex.end()) return it->second;
  d.pics.push_back(s);
  return d.picIndex[key] = static_cast<int>(d.pics.size());
}

std::string quadKey(const Quad& q) {
  char buf[256];
  if (q.rect)
    std::snprintf(buf, sizeof buf, "r%.4f,%.4f,%.4f,%.4f", q.x0, q.y0, q.x1, q.y1);
  else
    std::snprintf(buf, sizeof buf, "v%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f", q.v[0][0], q.v[0][1], q.v[1][0],
                  q.v[1][1], q.v[2][0], q.v[2][1], q.v[3][0], q.v[3][1]);
  return buf;
}

int addQuad(DeckOut& d, const Quad& q) {
  std::string key = quadKey(q);
  auto it = d.quadIndex.find(key);
  if (it != d.quadIndex.end()) return it->second;
  d.quads.push_back(q);
  return d.quadIndex[key] = static_cast<int>(d.quads.size());
}

Quad rectQuad(double cx, double cy, double w, double h, bool flip) {
  Quad q;
  q.x0 = cx - w / 2;
  q.x1 = cx + w / 2;
  q.y0 = cy - h / 2;
  q.y1 = cy + h / 2;
  if (flip) std::swap(q.x0, q.x1);
  return q;
}

Quad turnedQuad(double cx, double cy, double w, double h, double degCw) {
  Quad q;
  q.rect = false;
  double a = degCw * M_PI / 180, c = std::cos(a), s = std::sin(a);
  const double corners[4][2] = {{-w / 2, h / 2}, {w / 2, h / 2}, {w / 2, -h / 2}, {-w / 2, -h / 2}};
  for (int i = 0; i < 4; ++i) {
    double x = corners[i][0], y = corners[i][1];
    // y grows downward, so this turn is clockwise on screen.
    q.v[i][0] = cx + x * c - y * s;
    q.v[i][1] = cy + x * s + y * c;
  }
  return q;
}

void buildSpritePrims(const Manifest& m, const art::SpriteDef& d, DeckOut& out, int& primCount,
                      std::map<int, std::vector<std::pair<int, int>>>& primsOf) {
  const Params& p = d.p;
  std::vector<std::pair<int, int>> mine;
  auto err = [&](const std::string& what) { return art::manifestError(m.path, d.line, what); };
  int w = static_cast<int>(p.num("w", 0)), h = static_cast<int>(p.num("h", w));
  double scale = p.num("scale", 1);
  double qw = p.num("qw", w) * scale, qh = p.num("qh", h) * scale;
  double ox = p.num("ox", 0), oy = p.num("oy", 0);
  if (d.kind == "empty") {
  } else if (d.kind == "copy") {
    int of = static_cast<int>(p.num("of", 0));
    if (!primsOf.count(of)) throw err("copy of a sprite that is not defined above");
    mine = primsOf[of];
  } else if (d.kind == "panel9") {
    int skin = static_cast<int>(p.num("skin", 48)), c = static_cast<int>(p.num("c", skin / 3));
    std::string skinKind = p.str("look", "roundbox");
    Params sp;
    for (auto& [k, v] : p.kv)
      if (!kPlacement.count(k) && k != "look") sp.kv[k] = v;
    if (!sp.has("r")) sp.kv["r"] = std::to_string(c - 2);
    int mid = skin - 2 * c;
    const int xs[3] = {0, c, skin - c}, ws[3] = {c, mid, c};
    double qx[4] = {ox - qw / 2, ox - qw / 2 + c * scale, ox + qw / 2 - c * scale, ox + qw / 2};
    double qy[4] = {oy - qh / 2, oy - qh / 2 + c * scale, oy + qh / 2 - c * scale, oy + qh / 2};
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) {
        PicSrc s{skinKind, sp, skin, skin, xs[col], xs[row], ws[col], ws[row]};
        Quad q;
        q.x0 = qx[col];
        q.x1 = qx[col + 1];
        q.y0 = qy[row];
        q.y1 = qy[row + 1];
        mine.push_back({addPic(out, s), addQuad(out, q)});
      }
  } else if (d.kind == "lights") {
    int n = static_cast<int>(p.num("n", 8)), of = static_cast<int>(p.num("of", 24));
    int phase = static_cast<int>(p.num("set", 0));
    int bulb = static_cast<int>(p.num("bulb", 12));
    double rx = p.num("rx", 100), ry = p.num("ry", 60);
    Params bp;
    bp.kv["fill"] = p.str("fill", "#fff27a");
    PicSrc s{"bulb", bp, bulb, bulb, 0, 0, bulb, bulb};
    int pic = addPic(out, s);
    for (int j = 0; j < n; ++j) {
      double a = 2 * M_PI * (j * (of / n) + phase) / of;
      mine.push_back({pic, addQuad(out, rectQuad(ox + rx * std::cos(a), oy + ry * std::sin(a), bulb * scale,
                                                 bulb * scale, false))});
    }
  } else {
    if (w <= 0 || h <= 0) throw err("picture without a size (w=, h=)");
    std::string kind = d.kind == "mirror" ? p.str("look", "roundbox") : d.kind;
    Params dp;
    for (auto& [k, v] : p.kv)
      if (!kPlacement.count(k) && k != "look") dp.kv[k] = v;
    if (d.kind == "mirror") {
      int half = w / 2;
      PicSrc s{kind, dp, w, h, 0, 0, half, h};
      int pic = addPic(out, s);
      Quad left, right;
      left.x0 = ox - qw / 2;
      left.x1 = ox;
      right.x0 = ox + qw / 2;
      right.x1 = ox;
      left.y0 = right.y0 = oy - qh / 2;
      left.y1 = right.y1 = oy + qh / 2;
      mine.push_back({pic, addQuad(out, left)});
      mine.push_back({pic, addQuad(out, right)});
    } else {
      PicSrc s{kind, dp, w, h, 0, 0, w, h};
      int pic = addPic(out, s);
      Quad q =
          p.has("qrot") ? turnedQuad(ox, oy, qw, qh, p.num("qrot", 0)) : rectQuad(ox, oy, qw, qh, p.num("flip", 0) > 0);
      mine.push_back({pic, addQuad(out, q)});
    }
  }
  primsOf[d.slot] = mine;
  out.sprites.push_back({primCount + 1, static_cast<int>(mine.size())});
  for (auto& pr : mine) out.prims.push_back(pr);
  primCount += static_cast<int>(mine.size());
}

struct Placement {
  int x = 0, y = 0;
  bool turned = false;
};

// Shelf packing, tallest first. Returns false when the pictures do not fit.
bool pack(const std::vector<Image>& imgs, int W, int H, bool allowTurn, std::vector<Placement>& out) {
  std::vector<int> order(imgs.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  out.assign(imgs.size(), {});
  auto dims = [&](int i) {
    int w = imgs[i].w, h = imgs[i].h;
    bool t = allowTurn && h > w && h <= W - 2 * kMargin;
    return std::tuple<int, int, bool>(t ? h : w, t ? w : h, t);
  };
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    auto [wa, ha, ta] = dims(a);
    auto [wb, hb, tb] = dims(b);
    (void)ta;
    (void)tb;
    return ha != hb ? ha > hb : wa > wb;
  });
  int x = kMargin, y = kMargin, shelf = 0;
  for (int i : order) {
    auto [w, h, t] = dims(i);
    if (x + w + kMargin > W) {
      x = kMargin;
      y += shelf + kMargin;
      shelf = 0;
    }
    if (x + w + kMargin > W || y + h + kMargin > H) return false;
    out[i] = {x, y, t};
    x += w + kMargin;
    shelf = std::max(shelf, h);
  }
  return true;
}

// Copies img into the atlas at p (turned clockwise when asked) and extends its edges by one texel.
void blit(Image& atlas, const Image& img, const Placement& p) {
  int w = p.turned ? img.h : img.w, h = p.turned ? img.w : img.h;
  auto srcAt = [&](int x, int y) {  // atlas-oriented read
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    // Turned clockwise: atlas (x, y) shows picture (y, H - 1 - x) where H is the picture height.
    return p.turned ? img.at(y, img.h - 1 - x) : img.at(x, y);
  };
  for (int y = -1; y <= h; ++y)
    for (int x = -1; x <= w; ++x) {
      int ax = p.x + x, ay = p.y + y;
      if (ax < 0 || ay < 0 || ax >= atlas.w || ay >= atlas.h) continue;
      atlas.at(ax, ay) = srcAt(x, y);
    }
}

std::string num(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.12g", v);
  return buf;
}
std::string coord(double v) {
  char buf[64];
  if (std::fabs(v - std::round(v)) < 1e-6)
    std::snprintf(buf, sizeof buf, "%.0f", v == 0 ? 0.0 : v);
  else
    std::snprintf(buf, sizeof buf, "%.3f", v);
  std::string s = buf;
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  return s;
}

std::string deckTableLua(const DeckOut& d, const std::vector<Placement>& places, const std::vector<Image>& imgs, int W,
                         int H, const std::string& indent) {
  std::string o;
  o += indent + "uvRects = {\n";
  for (std::size_t i = 0; i < d.pics.size(); ++i) {
    const Placement& p = places[i];
    int w = p.turned ? imgs[i].h : imgs[i].w, h = p.turned ? imgs[i].w : imgs[i].h;
    o += indent + "  { x0 = " + num(static_cast<double>(p.x) / W) + ", y0 = " + num(static_cast<double>(p.y) / H) +
         ", x1 = " + num(static_cast<double>(p.x + w) / W) + ", y1 = " + num(static_cast<double>(p.y + h) / H) +
         (p.turned ? ", r = true" : "") + " },\n";
  }
  o += indent + "},\n" + indent + "quads = {\n";
  for (auto& q : d.quads) {
    if (q.rect) {
      o += indent + "  { x0 = " + coord(q.x0) + ", y0 = " + coord(q.y0) + ", x1 = " + coord(q.x1) +
           ", y1 = " + coord(q.y1) + " },\n";
    } else {
      o += indent + "  {";
      for (int k = 0; k < 4; ++k)
        o += " v" + std::to_string(k) + " = { x = " + coord(q.v[k][0]) + ", y = " + coord(q.v[k][1]) + " }" +
             (k < 3 ? "," : "");
      o += " },\n";
    }
  }
  o += indent + "},\n" + indent + "prims = {\n";
  for (auto& [uv, q] : d.prims) o += indent + "  { uv = " + std::to_string(uv) + ", q = " + std::to_string(q) + " },\n";
  o += indent + "},\n" + indent + "sprites = {\n";
  for (auto& [b, s] : d.sprites)
    o += indent + "  { base = " + std::to_string(b) + ", size = " + std::to_string(s) + " },\n";
  o += indent + "},\n";
  return o;
}

void buildDeck(const Manifest& m, const std::string& root, const std::string& artDir) {
  DeckOut out;
  std::map<int, const art::SpriteDef*> bySlot;
  for (auto& s : m.sprites) bySlot[s.slot] = &s;
  int primCount = 0;
  std::map<int, std::vector<std::pair<int, int>>> primsOf;
  for (int slot = 1; slot <= m.count; ++slot) {
    auto it = bySlot.find(slot);
    if (it == bySlot.end()) {
      out.sprites.push_back({primCount + 1, 0});
      primsOf[slot] = {};
    } else {
      buildSpritePrims(m, *it->second, out, primCount, primsOf);
    }
  }
  // Draw every distinct recipe once, then cut the stored parts.
  std::map<std::string, Image> rasters;
  std::vector<Image> imgs;
  for (auto& s : out.pics) {
    std::string key = s.kind + "|" + s.p.canon({}) + "|" + std::to_string(s.w) + "x" + std::to_string(s.h);
    auto it = rasters.find(key);
    if (it == rasters.end()) it = rasters.emplace(key, render(s.kind, s.p, s.w, s.h, artDir)).first;
    const Image& full = it->second;
    Image part(s.cw, s.ch);
    for (int y = 0; y < s.ch; ++y)
      for (int x = 0; x < s.cw; ++x) part.at(x, y) = full.at(s.cx + x, s.cy + y);
    imgs.push_back(std::move(part));
  }
  std::vector<Placement> places;
  if (!pack(imgs, m.atlasW, m.atlasH, true, places) && !pack(imgs, m.atlasW, m.atlasH, false, places)) {
    long area = 0;
    for (auto& im : imgs) area += static_cast<long>(im.w + kMargin) * (im.h + kMargin);
    throw std::runtime_error(m.path + ": the pictures do not fit in a " + std::to_string(m.atlasW) + "x" +
                             std::to_string(m.atlasH) + " atlas (they need about " + std::to_string(area) + " texels)");
  }
  Image atlas(m.atlasW, m.atlasH);
  for (std::size_t i = 0; i < imgs.size(); ++i) blit(atlas, imgs[i], places[i]);
  std::string png = m.name + ".fla.png";
  writePng(atlas, root + "/resources/" + png);

  std::string lua = "-- Generated by tools/build-art from art/decks/" + m.name + ".txt; do not edit.\nreturn {\n";
  lua += "  texture = \"" + png + "\",\n";
  if (m.isFlipbook) {
    lua += "  fps = " + std::to_string(m.fps) + ",\n";
    lua += "  width = " + std::to_string(m.stageW) + ",\n  height = " + std::to_string(m.stageH) + ",\n";
    lua += "  spriteDeck = {\n" + deckTableLua(out, places, imgs, m.atlasW, m.atlasH, "    ") + "  },\n";
    lua += "  name = \"" + (m.scene.empty() ? std::string("Scene 1") : m.scene) + "\",\n";
    lua += "  length = " + std::to_string(m.count) + ",\n  frames = {\n";
    for (int i = 1; i <= m.count; ++i)
      lua += "    { start = " + std::to_string(i - 1) + ", id = " + std::to_string(i) + " },\n";
    lua += "  },\n";
  } else {
    lua += "  {\n" + deckTableLua(out, places, imgs, m.atlasW, m.atlasH, "    ") + "  },\n";
  }
  lua += "}\n";
  art::writeIfChanged(root + "/resources/" + m.name + ".fla.lua", lua);
}

// ---- single textures and tilesets -------------------------------------------------------------

struct TextureDef {
  std::string file, kind;
  int w = 0, h = 0;
  Params p;
  bool tileset = false;
  int tile = 0;
  int line = 0;
};

std::vector<TextureDef> readTextures(const std::string& path) {
  std::vector<TextureDef> out;
  std::ifstream in(path);
  if (!in) return out;
  int lineNo = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNo;
    auto tok = art::tokenize(line);
    if (tok.empty()) continue;
    if ((tok[0] != "texture" && tok[0] != "tileset") || tok.size() < 4)
      throw art::manifestError(path, lineNo, "expected: texture|tileset FILE WxH KIND key=value...");
    TextureDef t;
    t.tileset = tok[0] == "tileset";
    t.file = tok[1];
    art::parseSize(tok[2], t.w, t.h);
    t.kind = tok[3];
    t.line = lineNo;
    for (std::size_t i = 4; i < tok.size(); ++i) {
      auto eq = tok[i].find('=');
      t.p.kv[tok[i].substr(0, eq)] = eq == std::string::npos ? "1" : tok[i].substr(eq + 1);
    }
    t.tile = static_cast<int>(t.p.num("tile", 64));
    out.push_back(t);
  }
  return out;
}

// A tileset sheet: one picture across the whole sheet (so that tiles laid out in sheet order show
// it), or labelled marker tiles.
Image renderTileset(const TextureDef& t, const std::string& artDir) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, t.w, t.h);
  cairo_t* cr = cairo_create(s);
  art::Rng rng(t.file);
  std::string style = t.kind;
  double W = t.w, H = t.h;
  auto band = [&](double y0, double y1, art::Rgba top, art::Rgba bottom) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_rectangle(cr, 0, y0, W, y1 - y0);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
  };
  auto hills = [&](double base, double amp, art::Rgba c, int n) {
    cairo_move_to(cr, 0, H);
    for (int i = 0; i <= 64; ++i) {
      double x = W * i / 64;
      double y = base - amp * (0.5 + 0.5 * std::sin(i * n * M_PI / 64 + rng.range(0, 0.3)));
      cairo_line_to(cr, x, y);
    }
    cairo_line_to(cr, W, H);
    cairo_close_path(cr);
    art::src(cr, c);
    cairo_fill(cr);
  };
  art::Rgba sky = art::hex(t.p.str("sky"), {0.5, 0.75, 0.95}), ground = art::hex(t.p.str("ground"), {0.35, 0.6, 0.25});
  if (style == "landscape") {
    // The far hills dip below the sky's usual end: a back sheet's sky goes on behind them (skyto),
    // or the clear colour shows through the dips between the hills and the layer in front.
    band(0, H * t.p.num("skyto", 0.55), sky, art::shade(sky, 1.5));
    hills(H * 0.62, H * 0.12, art::shade(ground, 1.3), 3);
    hills(H * 0.72, H * 0.08, ground, 5);
    band(H * 0.78, H, art::shade(ground, 0.8), art::shade(ground, 0.5));
    std::string extra = t.p.str("extra");
    for (int i = 0; i < 14; ++i) {
      double x = rng.range(0, W), y = rng.range(H * 0.58, H * 0.78);
      if (extra == "trees") {
        cairo_rectangle(cr, x - 6, y - 10, 12, 40);
        art::src(cr, art::shade(art::pal::wood, 0.7));
        cairo_fill(cr);
        art::ellipse(cr, x, y - 30, 34, 40);
        art::src(cr, art::shade(ground, rng.range(0.6, 0.9)));
        cairo_fill(cr);
      } else if (extra == "buildings") {
        double bw = rng.range(50, 110), bh = rng.range(120, 360);
        cairo_rectangle(cr, x, H * 0.8 - bh, bw, bh);
        art::src(cr, art::Rgba{0.2, 0.22, 0.3});
        cairo_fill(cr);
        for (double wy = H * 0.8 - bh + 12; wy < H * 0.8 - 20; wy += 26)
          for (double wx = x + 8; wx < x + bw - 12; wx += 20) {
            cairo_rectangle(cr, wx, wy, 9, 12);
            art::src(cr, rng.uni() < 0.5 ? art::Rgba{0.95, 0.85, 0.4} : art::Rgba{0.3, 0.32, 0.4});
            cairo_fill(cr);
          }
      } else if (extra == "rocks") {
        art::ellipse(cr, x, y + 20, rng.range(20, 60), rng.range(15, 35));
        art::src(cr, art::shade(art::pal::stone, rng.range(0.5, 0.9)));
        cairo_fill(cr);
      } else if (extra == "stars") {
        art::star(cr, x, rng.range(0, H * 0.5), 4, 1.5);
        art::src(cr, art::pal::white);
        cairo_fill(cr);
      }
    }
  } else if (style == "terrain") {
    art::drawTerrainSheet(cr, t.w, t.tile, ground, art::hex(t.p.str("top"), art::shade(ground, 1.3)),
                          art::hex(t.p.str("deep"), art::shade(ground, 0.6)), t.file);
  } else if (style == "mansion") {
    art::drawMansionSheet(cr, t.w, t.tile, t.p.str("mat", "straw"), t.file);
  } else if (style == "worldmap") {  // the world maps' sheets
    art::drawWorldMapSheet(cr, t.w, t.tile, ground, art::hex(t.p.str("path"), {0.80, 0.68, 0.45}),
                           art::hex(t.p.str("shine"), {0.25, 0.45, 0.75}), t.p.str("extra"), t.file);
  } else if (style == "kinds") {  // the marker sheets of the level maps
    art::drawKindSheet(cr, t.w, t.p.str("set"));
  } else {  // markers: coloured, numbered tiles
    int ts = t.tile, across = t.w / ts, down = t.h / ts;
    for (int r = 0; r < down; ++r)
      for (int c = 0; c < across; ++c) {
        int n = r * across + c;
        art::Rng tr(t.file + std::to_string(n / 8));
        art::Params tp;
        char colour[16];
        std::snprintf(colour, sizeof colour, "#%02x%02x%02x", static_cast<int>(tr.range(60, 220)),
                      static_cast<int>(tr.range(60, 220)), static_cast<int>(tr.range(60, 220)));
        tp.kv["fill"] = colour;
        if (ts >= 32) tp.kv["text"] = std::to_string(n + 1);
        cairo_save(cr);
        cairo_translate(cr, c * ts, r * ts);
        art::drawPicture(cr, "tile", tp, ts, ts, artDir);
        cairo_restore(cr);
      }
  }
  cairo_destroy(cr);
  Image img = fromSurface(s);
  cairo_surface_destroy(s);
  return img;
}

// The padded copy of a tileset: each tile of tw x th texels gets a one-texel border copied from its
// own edge texels, in cells of (tw + 2) x (th + 2) laid out like the tiles; so a 1024 x 1024
// sheet of 64-texel tiles becomes 1056 x 1056, and tile k (numbered from 0, row by row) lies at
// ((k % across) * 66 + 1, (k / across) * 66 + 1).
Image bleed(const Image& sheet, int tw, int th) {
  int across = sheet.w / tw, down = sheet.h / th;
  Image out(across * (tw + 2), down * (th + 2));
  for (int r = 0; r < down; ++r)
    for (int c = 0; c < across; ++c)
      for (int y = -1; y <= th; ++y)
        for (int x = -1; x <= tw; ++x)
          out.at(c * (tw + 2) + 1 + x, r * (th + 2) + 1 + y) =
              sheet.at(c * tw + std::clamp(x, 0, tw - 1), r * th + std::clamp(y, 0, th - 1));
  return out;
}

void buildTexture(const TextureDef& t, const std::string& root, const std::string& artDir) {
  if (t.tileset) {
    Image sheet = renderTileset(t, artDir);
    writePng(sheet, root + "/resources/" + t.file);
    writePng(bleed(sheet, t.tile, t.tile), root + "/resources/build/bled-tilesets/" + t.file);
  } else {
    writePng(render(t.kind, t.p, t.w, t.h, artDir), root + "/resources/" + t.file);
  }
}

// ---- jobs -------------------------------------------------------------------------------------

struct Job {
  std::string name;
  std::string hash;
  std::vector<std::string> outputs;
  std::function<void()> run;
};

std::string toolHash() {
  Hash h;
  h.add(readFile("/proc/self/exe"));
  return h.hex();
}

}  // namespace

int main(int argc, char** argv) {
  const auto options =
      tools::parseBuildOptions(argc, argv, "build-art [--root DIR] [--jobs N] [--force] [NAME...]", true);
  if (!options) return 2;
  const std::string& root = options->root;
  const unsigned jobs = options->jobs;
  const bool force = options->force;
  const std::set<std::string> only(options->names.begin(), options->names.end());
  std::string artDir = root + "/art";
  auto t0 = std::chrono::steady_clock::now();
  try {
    std::vector<Manifest> ms;
    for (auto& p : art::manifestPaths(artDir)) ms.push_back(art::parseManifest(p));
    fs::create_directories(root + "/resources/build/stamps");
    art::writeIfChanged(root + "/resources/build/sprite-indices.lua", art::indicesLua(art::collectIndices(ms)));

    std::string tool = toolHash();
    std::vector<Job> all;
    for (auto& m : ms) {
      if (m.isDeckless) continue;
      Job j;
      j.name = m.name;
      Hash h;
      h.add(tool);
      h.add(m.text);
      std::set<std::string> svgs;  // the SVG files the deck draws from, each hashed once
      for (auto& s : m.sprites) {
        if (s.kind == "svg") svgs.insert(s.p.str("file"));
        std::string costume = s.p.str("costume", "normal");
        if (costume != "normal" && !costume.empty()) svgs.insert("costumes/" + costume + ".svg");
      }
      for (auto& f : svgs) h.add(f + "|" + readFile(artDir + "/svg/" + f));
      j.hash = h.hex();
      j.outputs = {root + "/resources/" + m.name + ".fla.lua", root + "/resources/" + m.name + ".fla.png"};
      const Manifest* mp = &m;
      j.run = [mp, root, artDir] { buildDeck(*mp, root, artDir); };
      all.push_back(std::move(j));
    }
    std::string texPath = artDir + "/textures.txt";
    std::string texText = readFile(texPath);
    for (auto& t : readTextures(texPath)) {
      Job j;
      j.name = t.file;
      Hash h;
      h.add(tool);
      h.add(t.file + "|" + t.kind + "|" + std::to_string(t.w) + "x" + std::to_string(t.h) + "|" + t.p.canon({}) +
            (t.tileset ? "|tileset" : ""));
      if (t.kind == "svg") h.add(readFile(artDir + "/svg/" + t.p.str("file")));
      j.hash = h.hex();
      j.outputs = {root + "/resources/" + t.file};
      if (t.tileset) j.outputs.push_back(root + "/resources/build/bled-tilesets/" + t.file);
      j.run = [t, root, artDir] { buildTexture(t, root, artDir); };
      all.push_back(std::move(j));
    }
    std::vector<Job*> todo;
    for (auto& j : all) {
      if (!only.empty() && !only.count(j.name)) continue;
      std::string stamp = root + "/resources/build/stamps/" + j.name + ".stamp";
      bool fresh = !force && readFile(stamp) == j.hash;
      for (auto& o : j.outputs) fresh = fresh && fs::exists(o);
      if (!fresh) todo.push_back(&j);
    }
    // Big decks first, so that the slowest ones do not start last.
    art::boldFace();  // load the font before the threads start
    std::atomic<std::size_t> next{0};
    std::mutex mu;
    std::vector<std::string> errors;
    std::vector<std::thread> pool;
    for (unsigned k = 0; k < std::min<std::size_t>(jobs, todo.size()); ++k)
      pool.emplace_back([&] {
        for (std::size_t i; (i = next++) < todo.size();) {
          Job* j = todo[i];
          try {
            j->run();
            art::writeIfChanged(root + "/resources/build/stamps/" + j->name + ".stamp", j->hash);
          } catch (const std::exception& e) {
            std::lock_guard<std::mutex> lock(mu);
            errors.push_back(e.what());
          }
        }
      });
    for (auto& t : pool) t.join();
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("build-art: %zu of %zu outputs built in %.1f s\n", todo.size() - errors.size(), all.size(), secs);
    for (auto& e : errors) std::fprintf(stderr, "build-art: %s\n", e.c_str());
    return errors.empty() ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "build-art: %s\n", e.what());
    return 1;
  }
}
