// deck-sheet: draws every sprite of a generated deck or flipbook file into one PNG, each in its own
// cell with its number and SD_ name, so the art can be looked at.
//
//   deck-sheet [--root DIR] NAME [OUT.png]      (NAME: PQCheatDeck, PQGameplayFlipbook, ...)
//
// It reads resources/NAME.fla.lua and its atlas the way the game's loader does (pictures with
// r = true are stored turned 90 degrees clockwise; four-corner quads list bottom-left,
// bottom-right, top-right, top-left), so a wrongly turned or placed picture shows up here.
// Names come from the deck's manifest art/decks/NAME.txt. Default output: out/NAME-sheet.png.
#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <lua.hpp>
#include <map>
#include <string>
#include <vector>

#include "lib/art_draw.hpp"
#include "lib/art_manifest.hpp"

namespace {

// Runs the deck's Lua file, copies its lists into plain vectors, closes Lua, and then draws from
// those vectors and the atlas alone. A sprite is a run of prims, given by its first index and its
// length, and each prim pairs one atlas rectangle with one screen quad. The indices stay 1-based
// as in the file, so each lookup subtracts 1. For each sprite the corners of its quads are
// measured first, since the scale and centring of its pictures depend on them.
struct Pt {
  double x, y;
};
struct Prim {
  double u0, v0, u1, v1;
  bool r;
  Pt bl, br, tr, tl;  // screen corners, y down
};

// A missing or non-numeric field reads as 0, and the pop leaves the stack as it was, so several
// calls can stand in one expression.
double num(lua_State* L, int t, const char* k) {
  lua_getfield(L, t, k);
  double v = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  std::string root = ".", name, out;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--root" && i + 1 < argc)
      root = argv[++i];
    else if (name.empty())
      name = a;
    else
      out = a;
  }
  if (name.empty()) {
    std::fprintf(stderr, "usage: deck-sheet [--root DIR] NAME [OUT.png]\n");
    return 2;
  }
  // Waits until all arguments are read, because the default depends on the root and NAME, which
  // may come in either order.
  if (out.empty()) out = root + "/out/" + name + "-sheet.png";
  std::string path = root + "/resources/" + name + ".fla.lua";
  lua_State* L = luaL_newstate();
  if (luaL_loadfile(L, path.c_str()) || lua_pcall(L, 0, 1, 0) || !lua_istable(L, -1)) {
    std::fprintf(stderr, "deck-sheet: cannot read %s\n", path.c_str());
    return 1;
  }
  int file = lua_gettop(L);
  lua_getfield(L, file, "texture");
  std::string atlasPath = root + "/resources/" + (lua_isstring(L, -1) ? lua_tostring(L, -1) : "");
  lua_pop(L, 1);
  lua_getfield(L, file, "spriteDeck");
  // Without a spriteDeck table, the first array element of the file's table serves as the deck.
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_rawgeti(L, file, 1);
  }
  int deck = lua_gettop(L);
  cairo_surface_t* atlas = cairo_image_surface_create_from_png(atlasPath.c_str());
  if (cairo_surface_status(atlas) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "deck-sheet: cannot read %s\n", atlasPath.c_str());
    return 1;
  }
  double W = cairo_image_surface_get_width(atlas), H = cairo_image_surface_get_height(atlas);
  // Hands fn the absolute stack index of each element in turn. fn must leave the stack balanced,
  // since the pop after it removes whatever is on top. An absent list has length 0 and calls
  // nothing.
  auto list = [&](const char* key, auto fn) {
    lua_getfield(L, deck, key);
    int t = lua_gettop(L), n = static_cast<int>(lua_objlen(L, t));
    for (int i = 1; i <= n; ++i) {
      lua_rawgeti(L, t, i);
      fn(lua_gettop(L));
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  };
  struct Uv {
    double x0, y0, x1, y1;
    bool r;
  };
  std::vector<Uv> uvs;
  std::vector<std::array<Pt, 4>> quads;  // bl, br, tr, tl
  std::vector<std::pair<int, int>> prims, sprites;
  list("uvRects", [&](int e) {
    lua_getfield(L, e, "r");
    bool r = lua_toboolean(L, -1);
    lua_pop(L, 1);
    // Fractions of the atlas become pixels: x0 = 0.25 in an atlas 1024 wide gives 256.
    uvs.push_back({num(L, e, "x0") * W, num(L, e, "y0") * H, num(L, e, "x1") * W, num(L, e, "y1") * H, r});
  });
  list("quads", [&](int e) {
    lua_getfield(L, e, "x0");
    // The presence of x0 tells a plain rectangle from a quad given by its corners v0 to v3.
    bool rect = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (rect) {
      double x0 = num(L, e, "x0"), y0 = num(L, e, "y0"), x1 = num(L, e, "x1"), y1 = num(L, e, "y1");
      // With y down, y1 is the bottom edge, so the corners come out in the same order as v0 to v3.
      quads.push_back({Pt{x0, y1}, Pt{x1, y1}, Pt{x1, y0}, Pt{x0, y0}});
    } else {
      std::array<Pt, 4> q{};
      for (int k = 0; k < 4; ++k) {
        lua_getfield(L, e, ("v" + std::to_string(k)).c_str());
        q[k] = {num(L, lua_gettop(L), "x"), num(L, lua_gettop(L), "y")};
        lua_pop(L, 1);
      }
      quads.push_back(q);
    }
  });
  list("prims", [&](int e) { prims.push_back({static_cast<int>(num(L, e, "uv")), static_cast<int>(num(L, e, "q"))}); });
  list("sprites", [&](int e) {
    sprites.push_back({static_cast<int>(num(L, e, "base")), static_cast<int>(num(L, e, "size"))});
  });
  lua_close(L);

  std::map<int, std::string> names;
  std::string manifest = root + "/art/decks/" + name + ".txt";
  if (std::filesystem::exists(manifest)) {
    art::Manifest m = art::parseManifest(manifest);
    for (auto& [n, v] : m.names)
      if (v > 0) names[v] += (names[v].empty() ? "" : " ") + n;
  }

  const int cell = 180, label = 28, cols = 8;
  // Rounds up, so 17 sprites take (17 + 7) / 8 = 3 rows.
  int rows = (static_cast<int>(sprites.size()) + cols - 1) / cols;
  cairo_surface_t* sheet =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cols * cell, std::max(1, rows) * (cell + label));
  cairo_t* cr = cairo_create(sheet);
  cairo_set_source_rgb(cr, 0.85, 0.85, 0.88);
  cairo_paint(cr);
  for (std::size_t s = 0; s < sprites.size(); ++s) {
    // Sprite index 10 lands in column 2, row 1, at x = 360, y = 208.
    double cx = static_cast<double>((s % cols) * cell), cy = static_cast<double>((s / cols) * (cell + label));
    // checkerboard so that transparency shows
    for (int y = 0; y < cell; y += 12)
      for (int x = 0; x < cell; x += 12) {
        cairo_rectangle(cr, cx + x, cy + y, 12, 12);
        double g = ((x + y) / 12) % 2 ? 0.75 : 0.92;
        cairo_set_source_rgb(cr, g, g, g);
        cairo_fill(cr);
      }
    auto [base, size] = sprites[s];
    // Starts inside out so that the first corner sets all four bounds; an empty sprite leaves them
    // so, and the size check below keeps them from use.
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (int k = 0; k < size; ++k)
      for (auto& p : quads[prims[base - 1 + k].second - 1]) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
      }
    if (size > 0) {
      // Shrinks to fit 170 pixels but never enlarges: 340 by 100 gives 0.5, 100 by 50 stays at 1.
      // The floor of 1.0 avoids dividing by zero when all corners coincide.
      double k = std::min(1.0, (cell - 10) / std::max({maxX - minX, maxY - minY, 1.0}));
      for (int j = 0; j < size; ++j) {
        const Uv& u = uvs[prims[base - 1 + j].first - 1];
        const auto& q = quads[prims[base - 1 + j].second - 1];
        // Atlas corners of the picture's bottom-left, bottom-right and top-left.
        Pt abl = u.r ? Pt{u.x0, u.y0} : Pt{u.x0, u.y1};
        // In a turned picture, left to right runs down the atlas and bottom to top runs
        // rightwards, so a 40 by 20 picture fills an atlas area 20 wide and 40 high.
        Pt abr = u.r ? Pt{u.x0, u.y1} : Pt{u.x1, u.y1};
        Pt atl = u.r ? Pt{u.x1, u.y0} : Pt{u.x0, u.y0};
        // Puts the middle of the sprite's bounds at the middle of the cell; all its prims share
        // this map and so keep their places relative to each other.
        auto scr = [&](Pt p) {
          return Pt{cx + cell / 2.0 + (p.x - (minX + maxX) / 2) * k, cy + cell / 2.0 + (p.y - (minY + maxY) / 2) * k};
        };
        Pt sbl = scr(q[0]), sbr = scr(q[1]), str = scr(q[2]), stl = scr(q[3]);
        // Affine map atlas -> sheet through the three corners.
        cairo_matrix_t E, F;
        // E takes (0,0), (1,0) and (0,1) to the picture's bottom-left, bottom-right and top-left
        // in the atlas; F takes the same three points to the sheet.
        cairo_matrix_init(&E, abr.x - abl.x, abr.y - abl.y, atl.x - abl.x, atl.y - abl.y, abl.x, abl.y);
        cairo_matrix_init(&F, sbr.x - sbl.x, sbr.y - sbl.y, stl.x - sbl.x, stl.y - sbl.y, sbl.x, sbl.y);
        // Inverts F in place. A quad without area has no inverse, and its prim is skipped.
        if (cairo_matrix_invert(&F) != CAIRO_STATUS_SUCCESS) continue;
        cairo_matrix_t toAtlas;
        cairo_matrix_multiply(&toAtlas, &F, &E);  // sheet -> unit square -> atlas
        cairo_pattern_t* pat = cairo_pattern_create_for_surface(atlas);
        // Cairo's pattern matrix leads from the drawing to the source, which is why the map runs
        // from sheet to atlas.
        cairo_pattern_set_matrix(pat, &toAtlas);
        cairo_move_to(cr, sbl.x, sbl.y);
        cairo_line_to(cr, sbr.x, sbr.y);
        cairo_line_to(cr, str.x, str.y);
        cairo_line_to(cr, stl.x, stl.y);
        cairo_close_path(cr);
        cairo_set_source(cr, pat);
        cairo_fill(cr);
        // The context holds its own reference to the pattern, so this one can be dropped.
        cairo_pattern_destroy(pat);
      }
    }
    std::string text = std::to_string(s + 1) + (size == 0 ? " (empty)" : "");
    if (names.count(static_cast<int>(s + 1))) text += " " + names[static_cast<int>(s + 1)];
    cairo_rectangle(cr, cx, cy + cell, cell, label);
    cairo_set_source_rgb(cr, 0.15, 0.15, 0.18);
    cairo_fill(cr);
    art::text(cr, text, cx + cell / 2.0, cy + cell + label / 2.0, cell - 8, label - 10, art::pal::white);
  }
  cairo_destroy(cr);
  std::filesystem::create_directories(std::filesystem::path(out).parent_path());
  // The status is kept so that both surfaces are freed before a failure is reported.
  cairo_status_t st = cairo_surface_write_to_png(sheet, out.c_str());
  cairo_surface_destroy(sheet);
  cairo_surface_destroy(atlas);
  if (st != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "deck-sheet: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("%s: %zu sprites\n", out.c_str(), sprites.size());
  return 0;
}
