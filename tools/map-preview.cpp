// Draws a level map as a PNG for a quick look without the game: the drawn tiles of its visible
// layers from the tileset images, and over them every marked cell's kind as its rig's box in the
// kind's colour, the map objects outlined (collision grey, anchors green, the rest yellow). A kind
// whose body is known is drawn as that body around its box's centre, as it will stand.
//   map-preview MAP.lua OUT.png [SCALE]
#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "code/res/tiled.hpp"
#include "lib/art_draw.hpp"
#include "lib/tileset_art.hpp"
#include "lua/runtime.hpp"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: map-preview MAP.lua OUT.png [SCALE]\n");
    return 2;
  }
  double scale = argc > 3 ? std::atof(argv[3]) : 0.25;
  lua::Runtime rt;
  game::tiled::LoadedMap m = game::tiled::loadFile(rt, argv[1]);
  const int W = m.width(), H = m.height();
  const double c = m.tileWidth();
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(W * c * scale), int(H * c * scale));
  cairo_t* cr = cairo_create(out);
  cairo_set_source_rgb(cr, 0.55, 0.75, 0.95);
  cairo_paint(cr);
  cairo_scale(cr, scale, scale);
  std::map<std::string, cairo_surface_t*> images;
  std::set<std::string> warned;
  const char* markers[] = {"resources/cannons.png", "resources/objects.png", "resources/objects2.png",
                           "resources/straw-objects.png", "resources/collision.png"};
  // Drawn tiles, layer by layer, cell by cell (rows are stored from the bottom).
  for (const auto& layer : m.layers)
    for (const auto& grid : layer.data) {
      const lua::Value& ts = grid.tileset->source;
      if (!ts.field("image").isString()) continue;
      std::string image = ts.field("image").asString();
      bool marker = false;
      for (const char* k : markers) marker = marker || image == k;
      if (marker) continue;
      if (!images.count(image)) images[image] = cairo_image_surface_create_from_png(image.c_str());
      cairo_surface_t* img = images[image];
      const int tw = ts.field("tilewidth").isNumber() ? int(ts.field("tilewidth").asNumber()) : 0;
      // A missing image, one that is no PNG, or one narrower than a tile draws nothing of its layer.
      const int across =
          cairo_surface_status(img) == CAIRO_STATUS_SUCCESS && tw > 0 ? cairo_image_surface_get_width(img) / tw : 0;
      if (across <= 0) {
        if (warned.insert(image).second)
          std::fprintf(stderr,
                       "map-preview: tileset image %s cannot be drawn (missing, not a PNG, or no tile wide); its tiles "
                       "are left out\n",
                       image.c_str());
        continue;
      }
      for (std::size_t r = 0; r < grid.data.size(); ++r)
        for (std::size_t col = 0; col < grid.data[r].size(); ++col) {
          std::uint32_t id = grid.data[r][col];
          if (!id) continue;
          int t = int(id - grid.tileset->firstIndex);
          double x = static_cast<double>(col) * c, y = (H - 1 - double(r)) * c;
          cairo_save(cr);
          cairo_rectangle(cr, x, y, c, c);
          cairo_clip(cr);
          cairo_set_source_surface(cr, img, x - (t % across) * tw, y - (t / across) * tw);
          cairo_paint(cr);
          cairo_restore(cr);
        }
    }
  for (const auto& o : m.objects) {
    std::string type = o.field("type").isString() ? o.field("type").asString() : "";
    double x = o.field("x").asNumber(), y = o.field("y").asNumber(), w = o.field("width").asNumber(),
           h = o.field("height").asNumber();
    cairo_rectangle(cr, x, y, w, h);
    if (type == "collision")
      cairo_set_source_rgba(cr, 0.2, 0.2, 0.2, 0.15);
    else if (type == "anchor")
      cairo_set_source_rgba(cr, 0.1, 0.8, 0.2, 0.9);
    else
      cairo_set_source_rgba(cr, 1, 0.9, 0.1, 0.9);
    if (type == "collision")
      cairo_fill(cr);
    else
      cairo_set_line_width(cr, 4), cairo_stroke(cr);
  }
  // Marked cells: the kind's box from its cell's corner.
  for (const auto& pt : m.propertyTiles) {
    std::string kind = pt.properties.field("type").asString();
    const auto* row = game::levels::findTileRig(kind);
    if (!row) continue;
    double w = row->width, h = row->height;
    double x = pt.x, y = (H - 1) * c - pt.y;
    if (auto b = levelart::bodyOf(kind)) {
      x += (w - b->w) / 2, y += (h - b->h) / 2;
      w = b->w, h = b->h;
    }
    cairo_save(cr);
    cairo_translate(cr, x, y);
    art::kindShape(cr, kind, w, h);
    art::src(cr, art::kindColour(kind));
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
  cairo_surface_write_to_png(out, argv[2]);
  for (auto& [k, s] : images) cairo_surface_destroy(s);
  cairo_destroy(cr);
  cairo_surface_destroy(out);
  return 0;
}
