#pragma once
// The tileset sheets of the world maps: 64-texel tiles, 16 across, each tile's kind fixed by its
// number so every world's sheet has the same layout and the world files' tile loops swap like
// with like (a water tile for a water tile, a flower for a flower):
//   1-12, 16        ground (opaque)            17-30, 32   path (opaque)
//   13-15, 31, 156-158, 230-232  flowers (transparent, for the decor layer)
//   33-64           small decor: trees, rocks or buildings by the sheet's `extra` (transparent)
//   129-160         large decor (transparent)
//   every other     shine: water in the forest, crystal pools in the cave, lit windows in the
//                   city (opaque); the pattern moves with the number, so a swapped tile glints.
// Included by tools/build-art.cpp after art_draw.hpp.
#include <cairo.h>

#include <cmath>
#include <string>

namespace art {

enum class WorldTile { Ground, Path, Flower, SmallDecor, LargeDecor, Shine };

inline WorldTile worldTileKind(int id) {
  for (int f : {13, 14, 15, 31, 156, 157, 158, 230, 231, 232})
    if (id == f) return WorldTile::Flower;
  if ((id >= 1 && id <= 12) || id == 16) return WorldTile::Ground;
  if ((id >= 17 && id <= 30) || id == 32) return WorldTile::Path;
  if (id >= 33 && id <= 64) return WorldTile::SmallDecor;
  if (id >= 129 && id <= 160) return WorldTile::LargeDecor;
  return WorldTile::Shine;
}

inline void drawWorldTile(cairo_t* cr, int id, double ts, Rgba ground, Rgba path, Rgba shine, const std::string& extra,
                          Rng& rng) {
  const WorldTile kind = worldTileKind(id);
  auto fill = [&](Rgba c) {
    cairo_rectangle(cr, 0, 0, ts, ts);
    src(cr, c);
    cairo_fill(cr);
  };
  switch (kind) {
    case WorldTile::Ground: {
      fill(shade(ground, 0.94 + 0.02 * (id % 5)));
      for (int i = 0; i < 7; ++i) {
        const double x = rng.range(4, ts - 4), y = rng.range(4, ts - 4);
        ellipse(cr, x, y, rng.range(1.5, 3.5), rng.range(1, 2.5));
        src(cr, shade(ground, rng.range(0.7, 1.25)));
        cairo_fill(cr);
      }
      break;
    }
    case WorldTile::Path: {
      fill(shade(path, 0.95 + 0.02 * (id % 4)));
      for (int i = 0; i < 6; ++i) {
        ellipse(cr, rng.range(4, ts - 4), rng.range(4, ts - 4), rng.range(2, 4), rng.range(1.5, 3));
        src(cr, shade(path, rng.range(0.75, 0.9)));
        cairo_fill(cr);
      }
      break;
    }
    case WorldTile::Flower: {
      const Rgba petals[4] = {Rgba{0.95, 0.45, 0.65}, Rgba{0.98, 0.85, 0.25}, Rgba{0.70, 0.50, 0.95}, Rgba{1, 1, 1}};
      const double open = (id % 2) ? 1.0 : 0.6;  // the two frames of a loop differ
      for (int i = 0; i < 3; ++i) {
        const double x = ts * (0.25 + 0.25 * i), y = ts * (0.35 + 0.2 * (i % 2));
        const Rgba c = petals[(id + i) % 4];
        for (int k = 0; k < 5; ++k) {
          const double a = k * 2 * M_PI / 5;
          ellipse(cr, x + std::cos(a) * 5 * open, y + std::sin(a) * 5 * open, 3.5 * open, 3.5 * open);
          src(cr, c);
          cairo_fill(cr);
        }
        ellipse(cr, x, y, 2.5, 2.5);
        src(cr, pal::gold);
        cairo_fill(cr);
      }
      break;
    }
    case WorldTile::SmallDecor:
    case WorldTile::LargeDecor: {
      const double k = kind == WorldTile::LargeDecor ? 1.0 : 0.7;
      const double cx = ts / 2 + rng.range(-4, 4), base = ts - 4;
      if (extra == "buildings") {
        const double w = ts * 0.7 * k, h = ts * rng.range(0.6, 0.95) * k;
        cairo_rectangle(cr, cx - w / 2, base - h, w, h);
        src(cr, Rgba{0.22, 0.24, 0.32});
        cairo_fill(cr);
        for (double wy = base - h + 5; wy < base - 8; wy += 9)
          for (double wx = cx - w / 2 + 4; wx < cx + w / 2 - 6; wx += 8) {
            cairo_rectangle(cr, wx, wy, 4, 5);
            src(cr, rng.uni() < 0.5 ? Rgba{0.98, 0.86, 0.42} : Rgba{0.32, 0.34, 0.44});
            cairo_fill(cr);
          }
      } else if (extra == "rocks") {
        ellipse(cr, cx, base - ts * 0.22 * k, ts * 0.4 * k, ts * 0.24 * k);
        src(cr, shade(pal::stone, rng.range(0.55, 0.85)));
        cairo_fill(cr);
        ellipse(cr, cx - ts * 0.1 * k, base - ts * 0.3 * k, ts * 0.14 * k, ts * 0.08 * k);
        src(cr, shade(pal::stone, 1.2));
        cairo_fill(cr);
      } else {  // trees
        cairo_rectangle(cr, cx - 4 * k, base - ts * 0.35 * k, 8 * k, ts * 0.35 * k);
        src(cr, shade(pal::wood, 0.7));
        cairo_fill(cr);
        ellipse(cr, cx, base - ts * 0.55 * k, ts * 0.34 * k, ts * 0.34 * k);
        src(cr, shade(ground, rng.range(0.55, 0.8)));
        cairo_fill(cr);
        ellipse(cr, cx - ts * 0.1 * k, base - ts * 0.65 * k, ts * 0.12 * k, ts * 0.1 * k);
        src(cr, shade(ground, 1.1));
        cairo_fill(cr);
      }
      break;
    }
    case WorldTile::Shine: {
      fill(shine);
      if (extra == "buildings") {  // a wall of windows, lit by the tile's number
        for (int r = 0; r < 4; ++r)
          for (int c = 0; c < 4; ++c) {
            cairo_rectangle(cr, 6 + c * 14, 6 + r * 14, 8, 9);
            const bool lit = ((id >> ((r * 4 + c) % 7)) & 1) != 0;
            src(cr, lit ? Rgba{0.98, 0.88, 0.45} : shade(shine, 1.4));
            cairo_fill(cr);
          }
      } else {  // ripples whose phase moves with the number
        const double phase = (id % 4) * ts / 4;
        cairo_set_line_width(cr, 2);
        for (int r = 0; r < 3; ++r) {
          const double y = 12 + r * 20;
          cairo_move_to(cr, 0, y);
          for (int i = 0; i <= 16; ++i) {
            const double x = ts * i / 16;
            cairo_line_to(cr, x, y + 3 * std::sin((x + phase) * 2 * M_PI / ts * 2));
          }
          src(cr, shade(shine, 1.5));
          cairo_stroke(cr);
        }
      }
      break;
    }
  }
}

// A world map's sheet: w x w texels of ts-texel tiles in the layout above.
inline void drawWorldMapSheet(cairo_t* cr, int w, int ts, Rgba ground, Rgba path, Rgba shine, const std::string& extra,
                              const std::string& file) {
  const int across = w / ts;
  for (int n = 0; n < across * across; ++n) {
    Rng rng(file + std::to_string(n));
    cairo_save(cr);
    cairo_translate(cr, (n % across) * ts, (n / across) * ts);
    cairo_rectangle(cr, 0, 0, ts, ts);
    cairo_clip(cr);
    drawWorldTile(cr, n + 1, ts, ground, path, shine, extra, rng);
    cairo_restore(cr);
  }
}

}  // namespace art
