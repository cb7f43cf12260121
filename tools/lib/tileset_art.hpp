#pragma once
// The tileset sheets of the level maps: the marker sheets (each kind's picture at its marker, the
// size of its box where the sheet leaves room, named, so a designer sees in Tiled what a marker
// places and how much room it takes), the terrain sheets and the mansion sheets, laid out as the
// tile catalogue (src/code/content/tile_kinds.hpp) says. Included by tools/build-art.cpp after
// art_draw.hpp.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "level_tiles.hpp"
#include "shell/levels/tile_kinds.hpp"

namespace art {

namespace tk = levelart;

inline Rgba kindColour(std::string_view k) {
  auto has = [&](const char* w) { return k.find(w) != std::string_view::npos; };
  if (has("cannon")) return Rgba{0.30, 0.32, 0.40};
  if (has("boar")) return pal::boar;
  if (has("pig")) return pal::pig;
  if (has("gem")) return Rgba{0.60, 0.30, 0.90};
  if (has("treasure") || has("secret")) return pal::gold;
  if (has("collision")) return Rgba{0.90, 0.20, 0.80, 0.6};
  if (has("rubber") || has("trampoline")) return material("rubber");
  if (has("straw") || has("hay")) return pal::straw;
  if (has("ice")) return pal::ice;
  if (has("cinder") || has("solid")) return pal::stone;
  if (has("brick")) return pal::brick;
  if (has("girder")) return material("girder");
  if (has("metal") || has("anvil") || has("iron") || has("steel") || has("platform")) return pal::metal;
  if (has("barrel")) return pal::red;
  return pal::wood;  // planks, beams, crates, wooden triangles and propeller
}

// The outline of a kind's picture in a w x h box.
inline void kindShape(cairo_t* cr, std::string_view k, double w, double h) {
  auto ends = [&](const char* s) { return k.size() >= std::strlen(s) && k.substr(k.size() - std::strlen(s)) == s; };
  if (k.find("triangle") != std::string_view::npos) {
    if (k.find("-iso") != std::string_view::npos) {
      cairo_move_to(cr, w / 2, 0), cairo_line_to(cr, w, h), cairo_line_to(cr, 0, h);
    } else if (ends("-hflip")) {  // right angle at the lower left
      cairo_move_to(cr, 0, 0), cairo_line_to(cr, w, h), cairo_line_to(cr, 0, h);
    } else if (ends("-vflip")) {  // at the upper right
      cairo_move_to(cr, 0, 0), cairo_line_to(cr, w, 0), cairo_line_to(cr, w, h);
    } else if (ends("-bflip")) {  // at the upper left
      cairo_move_to(cr, 0, 0), cairo_line_to(cr, w, 0), cairo_line_to(cr, 0, h);
    } else {  // at the lower right
      cairo_move_to(cr, w, 0), cairo_line_to(cr, w, h), cairo_line_to(cr, 0, h);
    }
    cairo_close_path(cr);
  } else if (k.find("ball") != std::string_view::npos || k.find("gem") != std::string_view::npos) {
    ellipse(cr, w / 2, h / 2, w / 2 - 1, h / 2 - 1);
  } else if (k.find("pig") != std::string_view::npos || k == "boar") {
    ellipse(cr, w / 2, h / 2, w / 2 - 1, h / 2 - 1);
  } else {
    cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
  }
}

// A marker sheet: the catalogue's markers of the tileset (at every tile size it is cut in), each
// drawn from its tile's corner at the size of its kind's box, scaled down as far as needed to keep
// every other marker's tile and the sheet's edge outside it.
inline void drawKindSheet(cairo_t* cr, int sheetSize, std::string_view tileset) {
  struct Place {
    double x, y, w, h;
    std::string_view kind;
  };
  std::vector<Place> places;
  int tileSize = 64;
  for (const auto& m : game::levels::markerTiles()) {
    if (m.tileset != tileset) continue;
    tileSize = std::min(tileSize, m.tileSize);
    const int across = sheetSize / m.tileSize;
    const game::levels::TileRigRow* row = game::levels::findTileRig(m.kind);
    double x = (m.id % across) * m.tileSize, y = (m.id / across) * m.tileSize;
    bool seen = false;
    for (const auto& p : places) seen = seen || (p.x == x && p.y == y);
    if (seen) continue;
    // A kind without a row (the wooden triangle's turns) still shows its place.
    places.push_back({x, y, row ? row->width : double(m.tileSize), row ? row->height : double(m.tileSize), m.kind});
  }
  for (auto& p : places) {
    double s = std::min({1.0, (sheetSize - p.x) / p.w, (sheetSize - p.y) / p.h});
    for (const auto& o : places) {
      if (&o == &p || o.x < p.x || o.y < p.y || (o.x == p.x && o.y == p.y)) continue;
      // Shrink until o's tile corner lies outside the picture along at least one axis.
      double need = std::max(o.x - p.x > 0 ? (o.x - p.x) / p.w : 0.0, o.y - p.y > 0 ? (o.y - p.y) / p.h : 0.0);
      if (o.x < p.x + p.w * s && o.y < p.y + p.h * s) s = std::min(s, need);
    }
    s = std::max(s, double(tileSize) / std::max(p.w, p.h));
    double w = p.w * s, h = p.h * s;
    cairo_save(cr);
    cairo_translate(cr, p.x, p.y);
    Rgba c = kindColour(p.kind);
    kindShape(cr, p.kind, w, h);
    src(cr, c);
    cairo_fill_preserve(cr);
    src(cr, shade(c, 0.55));
    cairo_set_line_width(cr, std::max(1.0, std::min(w, h) * 0.06));
    cairo_stroke(cr);
    // The marker tile itself is ringed so that it reads as the cell to paint.
    cairo_rectangle(cr, 0.5, 0.5, tileSize - 1, tileSize - 1);
    src(cr, pal::white);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    text(cr, std::string(p.kind), w / 2, h / 2, w * 0.9, std::min(h * 0.5, 24.0), pal::white, Rgba{0, 0, 0, 0.7});
    cairo_restore(cr);
  }
}

// A terrain sheet of 16-pixel tiles in the catalogue's layout, in the world's colours: surface,
// fill and deep rows with their left and right ends, decorations, and a floating ledge.
inline void drawTerrainSheet(cairo_t* cr, int sheetSize, int ts, Rgba ground, Rgba top, Rgba deep,
                             const std::string& seed) {
  Rng rng(seed);
  const int across = sheetSize / ts;
  auto at = [&](int id) { return std::pair<double, double>((id % across) * ts, (id / across) * ts); };
  auto cell = [&](int id, Rgba c, bool speckle) {
    auto [x, y] = at(id);
    cairo_rectangle(cr, x, y, ts, ts);
    src(cr, c);
    cairo_fill(cr);
    if (speckle)
      for (int i = 0; i < 5; ++i) {
        cairo_rectangle(cr, x + rng.range(0, ts - 3), y + rng.range(0, ts - 3), 2, 2);
        src(cr, shade(c, rng.range(0.7, 1.25)));
        cairo_fill(cr);
      }
  };
  auto cap = [&](int id, bool left, double depth) {  // darken the outer third of an end tile
    auto [x, y] = at(id);
    cairo_rectangle(cr, left ? x : x + ts * 0.66, y, ts * 0.34, ts * depth);
    src(cr, Rgba{0, 0, 0, 0.25});
    cairo_fill(cr);
  };
  for (int v = 0; v < tk::terrain::kVariants; ++v) {
    cell(tk::terrain::kFill + v, shade(ground, rng.range(0.92, 1.05)), true);
    cell(tk::terrain::kDeep + v, shade(deep, rng.range(0.92, 1.05)), true);
    cell(tk::terrain::kSurface + v, shade(ground, rng.range(0.95, 1.05)), true);
    auto [x, y] = at(tk::terrain::kSurface + v);
    cairo_rectangle(cr, x, y, ts, ts * 0.45);
    src(cr, top);
    cairo_fill(cr);
    for (int i = 0; i < 3; ++i) {  // blades or pebbles along the edge
      double bx = x + rng.range(1, ts - 2);
      cairo_move_to(cr, bx, y + ts * 0.45);
      cairo_line_to(cr, bx + rng.range(-1.5, 1.5), y + ts * 0.2);
      src(cr, shade(top, 0.7));
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
    }
  }
  for (int id : {tk::terrain::kSurfaceLeft, tk::terrain::kSurfaceRight}) {
    cell(id, ground, true);
    auto [x, y] = at(id);
    cairo_rectangle(cr, x, y, ts, ts * 0.45);
    src(cr, top);
    cairo_fill(cr);
    cap(id, id == tk::terrain::kSurfaceLeft, 1);
  }
  cell(tk::terrain::kFillLeft, ground, true), cap(tk::terrain::kFillLeft, true, 1);
  cell(tk::terrain::kFillRight, ground, true), cap(tk::terrain::kFillRight, false, 1);
  cell(tk::terrain::kDeepLeft, deep, true), cap(tk::terrain::kDeepLeft, true, 1);
  cell(tk::terrain::kDeepRight, deep, true), cap(tk::terrain::kDeepRight, false, 1);
  for (int v = 0; v < tk::terrain::kVariants; ++v) {  // decorations on a clear ground
    auto [x, y] = at(tk::terrain::kDecor + v);
    if (v % 2 == 0) {
      ellipse(cr, x + ts / 2.0, y + ts * 0.75, ts * 0.35, ts * 0.25);
      src(cr, shade(deep, 1.2));
    } else {
      ellipse(cr, x + ts / 2.0, y + ts * 0.55, ts * 0.2, ts * 0.2);
      src(cr, v % 4 == 1 ? Rgba{0.95, 0.85, 0.3} : Rgba{0.9, 0.4, 0.5});
    }
    cairo_fill(cr);
  }
  for (int id : {tk::terrain::kPlatformLeft, tk::terrain::kPlatform, tk::terrain::kPlatformRight}) {
    auto [x, y] = at(id);
    cairo_rectangle(cr, x, y, ts, ts);
    src(cr, deep);
    cairo_fill(cr);
    cairo_rectangle(cr, x, y, ts, ts * 0.4);
    src(cr, top);
    cairo_fill(cr);
    if (id != tk::terrain::kPlatform) cap(id, id == tk::terrain::kPlatformLeft, 1);
  }
}

// A mansion sheet of 64-pixel tiles in the catalogue's layout, in the material's colours.
inline void drawMansionSheet(cairo_t* cr, int sheetSize, int ts, const std::string& mat, const std::string& seed) {
  Rng rng(seed);
  const int across = sheetSize / ts;
  Rgba base = material(mat == "stick" ? "wood" : mat);
  Rgba wall = shade(base, 0.55), panel = shade(base, 0.8), floor = shade(base, 0.65);
  auto origin = [&](int id) { return std::pair<double, double>((id % across) * ts, (id / across) * ts); };
  auto rect = [&](double x, double y, double w, double h, Rgba c) {
    cairo_rectangle(cr, x, y, w, h);
    src(cr, c);
    cairo_fill(cr);
  };
  auto courses = [&](double x, double y, Rgba c, int rows) {  // bricks, boards or bundled straw
    rect(x, y, ts, ts, c);
    for (int r = 0; r < rows; ++r) {
      double yy = y + r * ts / double(rows);
      rect(x, yy, ts, 2, shade(c, 0.7));
      if (mat == "brick")
        for (double xx = x + (r % 2 ? ts / 4.0 : 0); xx < x + ts; xx += ts / 2.0)
          rect(xx, yy, 2, ts / double(rows), shade(c, 0.7));
    }
  };
  for (int v = 0; v < tk::mansion::kVariants; ++v) {
    auto [x, y] = origin(tk::mansion::kWall + v);
    courses(x, y, shade(wall, rng.range(0.92, 1.08)), mat == "straw" ? 3 : 4);
    std::tie(x, y) = origin(tk::mansion::kPanel + v);
    courses(x, y, shade(panel, rng.range(0.92, 1.08)), 2);
    rect(x + 6, y + 6, ts - 12, ts - 12, Rgba{0, 0, 0, 0.12});
    std::tie(x, y) = origin(tk::mansion::kFloor + v);
    rect(x, y, ts, ts, shade(floor, rng.range(0.92, 1.08)));
    rect(x, y, ts, ts * 0.2, shade(floor, 1.3));
    std::tie(x, y) = origin(tk::mansion::kFrameTop + v);
    rect(x, y, ts, ts * 0.5, shade(base, 0.4));
    rect(x, y + ts * 0.5, ts, 4, shade(base, 0.3));
    std::tie(x, y) = origin(tk::mansion::kRoof + v);
    for (int r = 0; r < 4; ++r) rect(x, y + r * 16, ts, 14, shade(base, 0.5 + 0.08 * r));
  }
  // The window, two by two tiles: a frame with a night sky and a cross bar.
  {
    auto [x, y] = origin(tk::mansion::kWindowTop);
    rect(x, y, 2 * ts, 2 * ts, shade(wall, 0.8));
    rect(x + 12, y + 12, 2 * ts - 24, 2 * ts - 24, Rgba{0.16, 0.22, 0.40});
    rect(x + 12, y + 12, 2 * ts - 24, ts * 0.6, Rgba{0.24, 0.32, 0.55});
    rect(x + ts - 4, y + 12, 8, 2 * ts - 24, shade(base, 0.5));
    rect(x + 12, y + ts - 4, 2 * ts - 24, 8, shade(base, 0.5));
  }
  for (int id : {tk::mansion::kPillarTop, tk::mansion::kPillar, tk::mansion::kPillarBottom}) {
    auto [x, y] = origin(id);
    rect(x + 12, y, ts - 24, ts, shade(base, 0.9));
    rect(x + 12, y, 8, ts, shade(base, 1.15));
    if (id != tk::mansion::kPillar)
      rect(x + 4, id == tk::mansion::kPillarTop ? y : y + ts - 14, ts - 8, 14, shade(base, 0.7));
  }
  {  // a tree: a crown two tiles high over its trunk
    auto [x, y] = origin(tk::mansion::kTreeTop);
    ellipse(cr, x + ts / 2.0, y + ts, ts * 0.48, ts * 0.95);
    src(cr, Rgba{0.25, 0.50, 0.22});
    cairo_fill(cr);
    ellipse(cr, x + ts * 0.4, y + ts * 0.7, ts * 0.25, ts * 0.4);
    src(cr, Rgba{0.35, 0.62, 0.28});
    cairo_fill(cr);
    std::tie(x, y) = origin(tk::mansion::kTrunk);
    rect(x + ts * 0.35, y, ts * 0.3, ts, shade(pal::wood, 0.7));
  }
  for (int side = 0; side < 2; ++side) {
    auto [x, y] = origin(tk::mansion::kFrameSide + side);
    rect(side ? x + ts * 0.5 : x, y, ts * 0.5, ts, shade(base, 0.4));
  }
}

}  // namespace art
