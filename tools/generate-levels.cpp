// Writes the first version of every level map source under levels/ (levels/small/*.tmx for the
// small levels, levels/big/*.tmx for the mansions) and the terrain tilesets' .tsx files under
// levels/tilesets/. Seeded by each map's name, so a run always writes the same maps. The maps are
// meant to be edited in Tiled afterwards: run this only for maps that nobody has touched (name them
// on the command line), never over the whole folder once maps have been edited by hand.
//   generate-levels [--root DIR] [NAME ...]
//
// A map is composed of hand-made house templates in the materials of its world, chosen by the
// level's number (more and taller houses further into a world) and its difficulty (stronger
// material in the same places, fewer spare shots): easy, medium and hard of one level share their
// terrain, their houses and their pigs' places.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "lib/level_tiles.hpp"
#include "lib/tmx_writer.hpp"
#include "shell/levels/tile_kinds.hpp"

namespace fs = std::filesystem;
namespace tl = levelart;

namespace {

struct Size {
  double w, h;
};

// ---- randomness: one small generator seeded by the map's name --------------------------------

struct Rng {
  std::uint64_t s;
  explicit Rng(const std::string& seed) : s(1469598103934665603ull) {
    for (unsigned char c : seed) s = (s ^ c) * 1099511628211ull;
    if (!s) s = 1;
  }
  std::uint64_t next() {
    s ^= s << 13, s ^= s >> 7, s ^= s << 17;
    return s;
  }
  int range(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1)); }
  bool chance(double p) { return static_cast<double>(next() % 10000) < p * 10000; }
};

Size body(const std::string& kind) {
  if (auto b = levelart::bodyOf(kind)) return {b->w, b->h};
  const auto* row = game::levels::findTileRig(kind);
  return row ? Size{row->width, row->height} : Size{64, 64};
}

// A piece of a house: a kind whose body has its lower-left corner at (x, y), y upwards from the
// ground the house stands on.
struct Piece {
  std::string kind;
  double x, y;
};
struct House {
  double width = 0;
  std::vector<Piece> pieces;
  double height() const {
    double h = 0;
    for (const auto& p : pieces) h = std::max(h, p.y + body(p.kind).h);
    return h;
  }
};

// ---- materials of a world by strength ---------------------------------------------------------

struct Materials {
  std::string post, roof, block, big, roofTop, pig, strongPig, hazard;
};

// A world brings its materials in three steps, one per third of its levels (the mansions close
// each third in the same material); within a level, hard puts the next material in the blocks.
Materials materials(const std::string& world, int strength, int level) {
  Materials m;
  m.post = "vertical-short-plank";
  m.roof = "horizontal-long-plank";
  m.pig = "pig";
  m.strongPig = "pig";
  const int tier = std::min(2, (level - 1) / 5 + (strength == 2 ? 1 : 0));
  if (world == "forest" || world == "tropics") {
    const char* blocks[] = {"straw-small", "crate-small", "brick"};
    const char* bigs[] = {"straw-big", "crate-big", "bigbrick"};
    m.block = blocks[tier];
    m.big = bigs[tier];
    m.roofTop = "triangle-wood-iso";
    if (strength >= 1 && level >= 10) m.strongPig = "pig-armor";
  } else if (world == "cave") {
    const char* blocks[] = {"ice-small", "crate-small", "brick"};
    const char* bigs[] = {"ice-big", "crate-big", "brick-big"};
    m.block = blocks[tier];
    m.big = bigs[tier];
    m.roofTop = "triangle-wood-iso";
    if (level >= 5) m.hazard = "barrel-tnt";
    if (strength == 2 && level >= 8) m.roof = "girder-horizontal-long";
    if (strength >= 1 && level >= 6) m.strongPig = "pig-armor";
  } else {  // city, moon
    const char* blocks[] = {"crate-small", "brick", "brick"};
    const char* bigs[] = {"crate-big", "bigbrick", "brick-big"};
    m.block = blocks[tier];
    m.big = bigs[tier];
    m.roofTop = level >= 4 ? "triangle-metal-iso" : "triangle-wood-iso";
    if (level >= 8 && strength >= 1) m.roof = "girder-horizontal-long";
    if (level >= 3) m.hazard = "barrel-tnt";
    m.strongPig = level >= 11 && strength >= 1 ? "pig-shield" : strength >= 1 && level >= 5 ? "pig-armor" : "pig";
  }
  return m;
}

// ---- the house templates ----------------------------------------------------------------------

using Template = std::function<House(const Materials&, int pigs)>;

// A roof on two posts with a pig beneath, a block on the roof and, with more pigs, one on top.
House hut(const Materials& m, int pigs) {
  House h;
  h.width = 384;
  h.pieces = {{m.post, 0, 0}, {m.post, 351, 0}, {m.roof, 0, 192}, {m.pig, 160, 0}, {m.block, 160, 225}};
  if (pigs >= 2) h.pieces.push_back({m.strongPig, 160, 289});
  return h;
}

// Four blocks with a pig on top, and one behind.
House stack(const Materials& m, int pigs) {
  House h;
  h.width = 224;
  h.pieces = {{m.block, 0, 0}, {m.block, 64, 0}, {m.block, 0, 64}, {m.block, 64, 64}, {m.pig, 32, 128}};
  if (pigs >= 2) h.pieces.push_back({m.strongPig, 160, 0});
  return h;
}

// Two storeys of block walls under plank roofs, a pig in each, the roof's block on top.
House tower(const Materials& m, int pigs) {
  House h;
  h.width = 384;
  for (double floor : {0.0, 225.0})
    for (int r = 0; r < 3; ++r)
      h.pieces.push_back({m.block, 0, floor + 64.0 * r}), h.pieces.push_back({m.block, 320, floor + 64.0 * r});
  for (const Piece& p : std::vector<Piece>{
           {m.roof, 0, 192}, {m.pig, 160, 0}, {m.roof, 0, 417}, {m.strongPig, 160, 225}, {m.block, 160, 450}})
    h.pieces.push_back(p);
  if (pigs >= 3) h.pieces.push_back({m.pig, 160, 514});
  return h;
}

// Walls of blocks three high either side, a roof across, the pig sheltered between.
House fort(const Materials& m, int pigs) {
  House h;
  h.width = 384;
  for (int r = 0; r < 3; ++r) h.pieces.push_back({m.block, 0, 64.0 * r}), h.pieces.push_back({m.block, 320, 64.0 * r});
  h.pieces.push_back({m.roof, 0, 192});
  h.pieces.push_back({m.strongPig, 160, 0});
  if (pigs >= 2) h.pieces.push_back({m.pig, 160, 225});
  return h;
}

// Three big blocks, a floor on them with two pigs between blocks, and a roof.
House hall(const Materials& m, int pigs) {
  House h;
  h.width = 384;
  h.pieces = {{m.big, 0, 0},     {m.big, 128, 0},     {m.big, 256, 0},   {m.roof, 0, 128},
              {m.block, 0, 161}, {m.block, 320, 161}, {m.pig, 128, 161}, {m.roof, 0, 225}};
  if (pigs >= 2) h.pieces.push_back({m.pig, 224, 161});  // under the roof: only a plain pig fits
  if (pigs >= 3) h.pieces.push_back({m.strongPig, 160, 258});
  return h;
}

// Two piers of blocks with a plank across: a pig on the bridge, one under it.
House bridge(const Materials& m, int pigs) {
  House h;
  h.width = 384;
  h.pieces = {{m.block, 0, 0},    {m.block, 0, 64}, {m.block, 320, 0},
              {m.block, 320, 64}, {m.roof, 0, 128}, {m.pig, 160, 161}};
  if (pigs >= 2) h.pieces.push_back({m.strongPig, 160, 0});
  return h;
}

// A hut under a pointed roof.
House chapel(const Materials& m, int pigs) {
  House h = hut(m, 1);
  h.pieces.pop_back();  // the roof's block
  h.pieces.push_back({m.roofTop, 96, 225});
  if (pigs >= 2) h.pieces.push_back({m.strongPig, 300, 225});  // beside the roof's peak
  return h;
}

// Each world's own house, in its own materials whatever the difficulty.
// The forest's haystack: two standing bales under a lying one, a pig behind and one on top.
House haystack(const Materials& m, int pigs) {
  House h;
  h.width = 256;
  h.pieces = {{"hay", 0, 0}, {"hay", 64, 0}, {"hay2", 16, 96}, {m.pig, 192, 0}};
  if (pigs >= 2) h.pieces.push_back({m.strongPig, 32, 160});
  return h;
}
// The cave's ice hut: sheets of ice for walls and roof, a pig inside, a block of ice on top.
House iceHut(const Materials& m, int pigs) {
  House h;
  h.width = 384;
  h.pieces = {{"ice-sheet-vert-short", 0, 0},
              {"ice-sheet-vert-short", 352, 0},
              {"ice-sheet-horiz-long", 0, 192},
              {m.pig, 160, 0},
              {"ice-small", 160, 224}};
  if (pigs >= 2) h.pieces.push_back({m.strongPig, 160, 288});
  return h;
}
// The city's steel frame: girders that do not give, a pig inside beside a barrel of TNT, bricks on
// the roof: a lob or a blast opens it.
House steelFrame(const Materials& m, int pigs) {
  House h;
  h.width = 384;
  h.pieces = {{"girder-vertical-short", 0, 0},
              {"girder-vertical-short", 352, 0},
              {"girder-horizontal-long", 0, 192},
              {m.pig, 96, 0},
              {"barrel-tnt", 224, 0},
              {"brick", 64, 224},
              {"brick", 256, 224}};
  if (pigs >= 2) h.pieces.push_back({m.strongPig, 160, 224});
  return h;
}
Template worldTemplate(const std::string& world) {
  if (world == "cave") return iceHut;
  if (world == "city" || world == "moon") return steelFrame;
  return haystack;
}

// Mansion houses stand on the 64-unit grid of the mansion maps, so they are built of whole blocks
// and plain pigs alone, whose bodies fill their cells exactly.
House mansionStack(const Materials& m, int pigs) {
  House h;
  h.width = 256;
  h.pieces = {{m.block, 0, 0}, {m.block, 64, 0}, {m.block, 0, 64}, {m.block, 64, 64}, {m.pig, 0, 128}};
  if (pigs >= 2) h.pieces.push_back({m.pig, 192, 0});
  return h;
}
House mansionWall(const Materials& m, int pigs) {
  House h;
  h.width = 256;
  for (int x : {0, 3})
    for (int y : {0, 1}) h.pieces.push_back({m.block, 64.0 * x, 64.0 * y});
  // The pigs hold up the blocks over them, so nothing falls on them before the first shot.
  h.pieces.push_back({m.pig, 64, 0});
  h.pieces.push_back({pigs >= 2 ? m.pig : m.block, 128, 0});
  h.pieces.push_back({m.block, 64, 64});
  h.pieces.push_back({m.block, 128, 64});
  for (int x = 0; x < 4; ++x) h.pieces.push_back({m.block, 64.0 * x, 128});
  return h;
}
House mansionTowers(const Materials& m, int pigs) {
  House h;
  h.width = 320;
  h.pieces = {{m.big, 0, 0}, {m.block, 0, 128}, {m.pig, 0, 192}, {m.big, 192, 0}};
  if (pigs >= 2) h.pieces.push_back({m.pig, 256, 128});
  return h;
}
House mansionHall(const Materials& m, int pigs) {
  House h;
  h.width = 320;
  h.pieces = {{m.big, 0, 0}, {m.pig, 128, 0}, {m.big, 192, 0}, {m.big, 0, 128}, {m.block, 128, 64}, {m.big, 192, 128}};
  if (pigs >= 2) h.pieces.push_back({m.pig, 128, 128});
  return h;
}
const std::vector<std::pair<const char*, Template>> kMansionTemplates = {
    {"stack", mansionStack}, {"wall", mansionWall}, {"towers", mansionTowers}, {"hall", mansionHall}};

const std::vector<std::pair<const char*, Template>> kTemplates = {
    {"hut", hut}, {"stack", stack}, {"bridge", bridge}, {"fort", fort}, {"chapel", chapel}, {"hall", hall}};
// The two-storey tower does not yet stand still under the real rigs (its upper storey settles onto
// the pig below it); it waits for the physics to be tuned before levels use it.
[[maybe_unused]] const Template kTower = tower;

// ---- the cave's levels -------------------------------------------------------------------------

// The cave's bunker: a pig between two big blocks under a roof, a block on the roof that falls on
// it when the roof goes; with more pigs, one on top.
House iceBunker(const Materials& m, int pigs) {
  House h;
  h.width = 384;
  h.pieces = {{m.big, 0, 0}, {m.big, 256, 0}, {m.roof, 0, 128}, {m.pig, 160, 0}, {m.block, 160, 161}};
  if (pigs >= 2) h.pieces.push_back({m.strongPig, 160, 225});
  return h;
}

// Each cave level from the second is a few houses with one or two pigs each. The world brings its
// things one at a time: ice sheets that shatter at a touch (levels 2 to 4), a barrel of TNT (5), a
// walking pig (6), then houses of blocks, and bunkers of big ice from level 11 on, with the barrel
// again at 12. The small blocks are ice on easy, which slides into the pigs when a shot strikes it,
// and crates on medium and hard, which the wolf breaks through without moving the house (measured:
// fewer first shots kill in crate houses); from level 8 hard also arms the pig in each fort and the
// one on a bunker, and from level 12 roofs the bunkers with beams that do not break (medium does
// so at 15, so its armoured pig is not a lone shot away once the roof is gone). The three
// difficulties share houses, pigs' places and silhouette.
struct LevelPlan {
  Materials mat;
  std::vector<House> houses;
  bool walker = false;       // a pig patrolling between the first two houses
  int shots[3] = {5, 5, 4};  // of the start cannon by difficulty, where the level's table leaves them open
  int maxGap = 1000;         // cells between houses at most, to keep a far house in the wolf's reach
};

std::optional<LevelPlan> cavePlan(int n, int d) {
  if (n < 2) return std::nullopt;
  LevelPlan p;
  Materials& m = p.mat;
  m.post = "vertical-short-plank";
  m.roof = (d == 2 && n >= 12) || (d == 1 && n == 15) ? "horizontal-long-beam" : "horizontal-long-plank";
  m.roofTop = "triangle-wood-iso";
  m.hazard = n == 5 || n == 12 ? "barrel-tnt" : "";
  m.pig = "pig";
  m.strongPig = d == 2 && n >= 8 ? "pig-armor" : "pig";
  m.block = d >= 1 && n >= 5 ? "crate-small" : "ice-small";
  m.big = "ice-big";
  struct Row {
    std::vector<std::pair<Template, int>> houses;  // template and pigs, left to right
    int shots[3];
  };
  const Row rows[] = {
      {{{iceHut, 2}}, {3, 3, 3}},                                // 2: a pig in the ice hut and one on it
      {{{stack, 1}, {iceHut, 1}}, {4, 3, 3}},                    // 3: a pig on ice blocks, one in the hut
      {{{hut, 1}, {iceHut, 2}}, {4, 4, 3}},                      // 4
      {{{hut, 1}, {fort, 1}}, {4, 4, 3}},                        // 5: the barrel at the hut's foot
      {{{fort, 1}, {iceHut, 1}}, {5, 4, 4}},                     // 6: a pig walks between the houses
      {{{fort, 1}, {hut, 1}}, {5, 4, 4}},                        // 7
      {{{hut, 1}, {fort, 1}, {iceHut, 1}}, {5, 5, 4}},           // 8
      {{{bridge, 1}, {iceHut, 1}}, {5, 5, 4}},                   // 9: a pig walks between the houses
      {{{fort, 1}, {fort, 1}, {fort, 1}}, {5, 5, 4}},            // 10: a row of forts
      {{{chapel, 1}, {fort, 1}, {iceBunker, 1}}, {5, 5, 4}},     // 11
      {{{iceBunker, 1}, {fort, 1}}, {3, 3, 3}},                  // 12
      {{{hut, 1}, {iceBunker, 2}}, {3, 5, 5}},                   // 13: a pig on the bunker too
      {{{fort, 1}, {iceBunker, 1}, {iceBunker, 1}}, {5, 4, 4}},  // 14: a fort and two bunkers
      {{{iceBunker, 1}, {hall, 1}, {iceBunker, 1}}, {5, 5, 4}},  // 15
  };
  const Row& r = rows[static_cast<std::size_t>(std::min(n, 15) - 2)];
  for (const auto& [t, pigs] : r.houses) p.houses.push_back(t(m, pigs));
  // Where a difficulty opened a level to as many first shots as the one below it, the pig of one
  // house wears armour (only where its shelter leaves room for the helmet): {level, difficulty, house}.
  const int armoured[][3] = {{4, 2, 0},  {8, 1, 0},  {9, 1, 0},  {9, 2, 0},  {9, 2, 1}, {11, 1, 0},
                             {11, 2, 0}, {12, 1, 1}, {13, 2, 1}, {15, 1, 0}, {15, 2, 0}};
  for (const auto& [level, difficulty, house] : armoured)
    if (level == n && difficulty == d)
      for (Piece& piece : p.houses[static_cast<std::size_t>(house)].pieces)
        if (piece.kind == "pig") piece.kind = "pig-armor";
  p.walker = n == 6 || n == 9;
  if (n == 13) p.maxGap = 56;
  std::copy(std::begin(r.shots), std::end(r.shots), p.shots);
  return p;
}

// ---- the tropics -------------------------------------------------------------------------------

// The tropics (t = 1 to 12, one difficulty each) rise from straw to crates to brick, with one pig a
// house sheltered inside walls from the third level on, so that fewer random shots find a pig as
// the set goes on while the shots a win needs grow; armour comes in one fort at a time (9, 10)
// before the last two levels arm every fort's pig. Levels 1 and 2 keep the general plan.
std::optional<LevelPlan> tropicsPlan(int t) {
  if (t < 3) return std::nullopt;
  LevelPlan p;
  Materials& m = p.mat;
  m.post = "vertical-short-plank";
  m.roof = "horizontal-long-plank";
  m.roofTop = "triangle-wood-iso";
  m.pig = "pig";
  m.strongPig = t >= 11 ? "pig-armor" : "pig";
  m.block = t == 3 ? "straw-small" : t <= 9 ? "crate-small" : "brick";
  m.big = t == 3 ? "straw-big" : t <= 9 ? "crate-big" : "bigbrick";
  struct Row {
    std::vector<std::pair<Template, int>> houses;  // template and pigs, left to right
    int shots;
    int armoured = -1;  // the one house whose sheltered pig wears armour before the last levels
  };
  const Row rows[] = {
      {{{chapel, 1}, {fort, 1}}, 3},              // 3: a hut under a peaked roof, then walls of straw
      {{{fort, 1}, {hut, 1}}, 3},                 // 4: crates from here on
      {{{stack, 1}, {fort, 1}}, 4},               // 5
      {{{bridge, 1}, {fort, 1}}, 4},              // 6
      {{{fort, 1}, {fort, 1}}, 4},                // 7
      {{{fort, 1}, {fort, 1}, {fort, 1}}, 4},     // 8: three wooden forts for three fires
      {{{fort, 1}, {fort, 1}, {fort, 1}}, 4, 1},  // 9: the first armour, in the middle fort
      {{{fort, 1}, {hall, 1}, {fort, 1}}, 5, 0},  // 10: brick from here on, the armour in the first fort
      {{{hall, 1}, {fort, 1}, {fort, 1}}, 5},     // 11: armoured pigs in the forts
      {{{fort, 1}, {fort, 1}, {bridge, 1}}, 5},   // 12: two forts, a pig on a bridge beyond them
  };
  const Row& r = rows[static_cast<std::size_t>(t - 3)];
  Materials armoured = m;
  armoured.strongPig = "pig-armor";
  for (const auto& [tp, pigs] : r.houses)
    p.houses.push_back(tp(static_cast<int>(p.houses.size()) == r.armoured ? armoured : m, pigs));
  p.shots[1] = r.shots;
  if (p.houses.size() >= 3) p.maxGap = 22;  // the last house stays in the start cannon's reach
  return p;
}

// ---- tilesets ---------------------------------------------------------------------------------

std::vector<std::pair<int, std::string>> kindsOf(const std::string& tileset, int tileSize,
                                                 const std::set<int>& leaveOut = {}) {
  std::vector<std::pair<int, std::string>> out;
  for (const auto& m : game::levels::markerTiles())
    if (m.tileset == tileset && m.tileSize == tileSize && !leaveOut.count(m.id))
      out.emplace_back(m.id, std::string(m.kind));
  std::sort(out.begin(), out.end());
  return out;
}

tmxw::Tileset markerSet(const std::string& name, int firstgid, int tileSize, const std::set<int>& leaveOut = {}) {
  tmxw::Tileset t;
  t.name = name;
  t.firstgid = firstgid;
  t.image = "resources/" + name + ".png";
  t.tileSize = tileSize;
  t.imageSize = name == "objects" ? 512 : 1024;
  t.kinds = kindsOf(name, tileSize, leaveOut);
  return t;
}

tmxw::Tileset terrainSet(const std::string& name, int firstgid, bool apart) {
  tmxw::Tileset t;
  t.name = name;
  t.firstgid = firstgid;
  t.image = "resources/" + name + ".png";
  t.tileSize = 16;
  t.imageSize = 512;
  if (apart) t.tsx = "../tilesets/" + name + ".tsx";
  return t;
}

// The small maps' tileset orders (first ids in list order).
enum class Layout { Moon, CaveLate, CaveEarly, Moon1, Moon2, Moon14, Cave11 };

std::vector<tmxw::Tileset> smallTilesets(Layout l, const std::set<std::string>& apart) {
  auto terr = [&](const char* n, int g) { return terrainSet(n, g, apart.count(n) > 0); };
  switch (l) {
    case Layout::Moon:
      return {markerSet("cannons", 1, 16),    terr("cave_terrain_tileset", 4097),
              terr("city_terrain", 5121),     terr("forest_terrain_tileset", 6145),
              markerSet("objects", 7169, 16), markerSet("objects2", 8193, 16)};
    case Layout::Moon14:
      return {markerSet("cannons", 1, 16),          terr("city_terrain", 4097),     terr("cave_terrain_tileset", 5121),
              terr("forest_terrain_tileset", 6145), markerSet("objects", 7169, 16), markerSet("objects2", 8193, 16)};
    case Layout::CaveLate:
      return {markerSet("cannons", 1, 16), markerSet("objects", 4097, 16),       terr("cave_terrain_tileset", 5121),
              terr("city_terrain", 6145),  terr("forest_terrain_tileset", 7169), markerSet("objects2", 8193, 16)};
    case Layout::CaveEarly:
      return {markerSet("cannons", 1, 16),    markerSet("objects2", 4097, 16),
              markerSet("objects", 8193, 16), terr("cave_terrain_tileset", 9217),
              terr("city_terrain", 10241),    terr("forest_terrain_tileset", 11265)};
    case Layout::Moon1:
      return {terr("cave_terrain_tileset", 1), terr("forest_terrain_tileset", 1025), terr("city_terrain", 2049),
              markerSet("cannons", 3073, 16),  markerSet("objects", 7169, 16),       markerSet("objects2", 8193, 16)};
    case Layout::Moon2:
      return {terr("cave_terrain_tileset", 1), terr("city_terrain", 1025),     terr("forest_terrain_tileset", 2049),
              markerSet("cannons", 3073, 16),  markerSet("objects", 7169, 16), markerSet("objects2", 8193, 16)};
    case Layout::Cave11:
      return {markerSet("cannons", 1, 16),     markerSet("objects", 4097, 16),
              markerSet("objects2", 5121, 16), terr("cave_terrain_tileset", 9217),
              terr("city_terrain", 10241),     terr("forest_terrain_tileset", 11265)};
  }
  return {};
}

// The global id of a kind's marker in a map's tileset list.
std::uint32_t markerGid(const std::vector<tmxw::Tileset>& sets, const std::string& kind) {
  for (const auto& t : sets)
    for (const auto& [id, k] : t.kinds)
      if (k == kind) return static_cast<std::uint32_t>(t.firstgid + id);
  std::fprintf(stderr, "generate-levels: no marker for kind %s\n", kind.c_str());
  std::exit(1);
}
int firstgidOf(const std::vector<tmxw::Tileset>& sets, const std::string& name) {
  for (const auto& t : sets)
    if (t.name == name) return t.firstgid;
  return 0;
}

// ---- a map under construction -----------------------------------------------------------------

struct Builder {
  tmxw::Map map;
  std::vector<std::uint32_t>* markers = nullptr;
  int cell = 16;

  // Marks a kind whose body should have its lower-left corner at map x = left, map y = bottom
  // (pixels, y downwards). The marker's cell is the nearest grid corner that leaves the body at
  // most two units into what it rests on; returns the marker's cell corner.
  std::pair<int, int> place(const std::string& kind, double left, double bottom) {
    const auto* row = game::levels::findTileRig(kind);
    Size b = body(kind);
    double w = row ? row->width : b.w, h = row ? row->height : b.h;
    double cx = left + b.w / 2, cy = bottom - b.h / 2;
    double bx = cx - w / 2, by = cy - h / 2;
    int i = static_cast<int>(std::lround(bx / cell));
    int j = static_cast<int>(std::floor(by / cell));
    if ((j + 1) * cell - by <= 2.0) ++j;  // two units into the support settle without a push
    if (i < 0 || j < 0 || i >= map.width || j >= map.height) return {-1, -1};
    (*markers)[static_cast<std::size_t>(j) * map.width + i] = markerGid(map.tilesets, kind);
    return {i * cell, j * cell};
  }

  void object(const std::string& type, double x, double y, double w, double h,
              std::vector<std::pair<std::string, std::string>> props = {}) {
    tmxw::Object o;
    o.type = type;
    o.x = x, o.y = y, o.width = w, o.height = h;
    o.properties = std::move(props);
    map.objects.objects.push_back(std::move(o));
  }

  void cannon(const std::string& kind, double left, double bottom, int id, int uses,
              std::vector<std::pair<std::string, std::string>> extra = {}) {
    auto [x, y] = place(kind, left, bottom);
    const auto* row = game::levels::findTileRig(kind);
    std::vector<std::pair<std::string, std::string>> props = {{"id", std::to_string(id)},
                                                              {"uses", std::to_string(uses)}};
    props.insert(props.end(), extra.begin(), extra.end());
    object("cannon", x, y, row->width, row->height, props);
  }

  // The house's pieces with its lower-left corner at map x = left on ground at map y = ground.
  void house(const House& h, double left, double ground) {
    for (const auto& p : h.pieces) {
      auto [x, y] = place(p.kind, left + p.x, ground - p.y);
      (void)x, (void)y;
    }
  }
};

// ---- the small maps ---------------------------------------------------------------------------

struct SmallSpec {
  std::string name, world;  // world: forest, cave, city, moon, tropics
  int level = 1;            // the level's number within its set (1 onwards)
  int difficulty = 1;       // 0 easy, 1 medium, 2 hard
  int width = 0, height = 64;
  Layout layout = Layout::CaveLate;
  std::set<std::string> apart = {};  // terrain tilesets kept in their own file
  std::string terrainName = "Terrain Layer";
  double terrainOpacity = 1;
  std::optional<int> startShots = {};
  std::optional<int> secondShots = {};  // the second cannon's, where the level has one
  std::vector<int> anchors = {1, 2};
  std::vector<std::string> tutorials = {};  // tutorial1.. of cannon 1
};

std::string terrainTileset(const std::string& world) {
  if (world == "cave") return "cave_terrain_tileset";
  if (world == "city" || world == "moon") return "city_terrain";
  return "forest_terrain_tileset";
}
std::string cannonStand(const std::string& world) {
  if (world == "cave") return "cannon-stand-cave";
  if (world == "city") return "cannon-stand-city";
  if (world == "moon") return "cannon-stand-moon";
  if (world == "tropics") return "cannon-stand-beach";
  return "cannon-stand-forest";
}
std::string cannonFloat(const std::string& world) {
  if (world == "cave") return "cannon-float-cave";
  if (world == "city") return "cannon-float-city";
  if (world == "moon") return "cannon-float-moon";
  if (world == "tropics") return "cannon-float-beach";
  return "cannon-float-forest";
}

// A small map's frame, empty: its size, tilesets, terrain and marker layers and object group.
void startSmallMap(Builder& b, const SmallSpec& s, int W, int H) {
  b.map.width = W, b.map.height = H, b.map.tileSize = 16;
  b.map.tilesets = smallTilesets(s.layout, s.apart);
  b.map.layers.resize(2);
  b.map.layers[0].name = s.terrainName;
  b.map.layers[0].opacity = s.terrainOpacity;
  b.map.layers[1].name = "Objects";
  for (auto& l : b.map.layers) l.cells.assign(static_cast<std::size_t>(W) * H, 0);
  b.markers = &b.map.layers[1].cells;
  b.map.objects.name = "Object Layer 1";
}

tmxw::Map moonMap(const SmallSpec& s);
tmxw::Map cityMap(const SmallSpec& s);

// The scale tests (the moon's levels 3, 6, 9 and 12 in the generic layout) change a few pieces of
// it where the layout left no fair win: a closed steel box no shot opened, a pig on it that only
// one aim reached. Number 2 builds its steel frame of wood with a plain pig on the roof, 3 roofs its
// houses in planks, 4 stands its steel frame on wooden posts with a plain pig on the roof and makes
// the far hall's left post a barrel of TNT.
void touchScaleTest(int n, const Materials& mat, std::vector<House>& plan) {
  if (n != 2 && n != 4) return;  // 3's roofs come from its materials
  for (auto& h : plan) {
    const bool frame =
        std::any_of(h.pieces.begin(), h.pieces.end(), [](const Piece& p) { return p.kind == "girder-vertical-short"; });
    const bool hall = h.pieces.size() >= 5 && h.pieces[0].kind == mat.big && h.pieces[1].kind == mat.big &&
                      h.pieces[2].kind == mat.big;
    for (auto& p : h.pieces) {
      if (frame && p.kind == "girder-vertical-short") p.kind = "vertical-short-plank";
      if (frame && n == 2 && p.kind == "girder-horizontal-long") p.kind = "horizontal-long-plank";
      if (frame && p.kind == mat.strongPig && p.y > 0) p.kind = "pig";
      if (hall && n == 4 && p.kind == mat.block && p.x == 0) p.kind = "barrel-tnt";
    }
  }
}

tmxw::Map smallMap(const SmallSpec& s) {
  if (s.name.find("moon-") != std::string::npos) return moonMap(s);
  if (s.world == "city" && s.level >= 4) return cityMap(s);  // the city's plans, below
  // Everything that the three difficulties share comes from the level's seed; the difficulty
  // only changes materials, pig kinds and shots.
  std::string levelSeed = s.name;
  for (const char* d : {"-easy", "-med", "-hard"})
    if (levelSeed.size() > std::strlen(d) &&
        levelSeed.compare(levelSeed.size() - std::strlen(d), std::string::npos, d) == 0)
      levelSeed.resize(levelSeed.size() - std::strlen(d));
  Rng rng(levelSeed);
  const int n = s.level;
  const int d = std::max(0, s.difficulty);
  const std::optional<LevelPlan> own = s.world == "cave"      ? cavePlan(n, d)
                                       : s.world == "tropics" ? tropicsPlan(n - 2)
                                                              : std::nullopt;
  const int houses = own ? static_cast<int>(own->houses.size()) : n <= 3 ? 1 : n <= 9 ? 2 : 3;
  const int W = s.width ? s.width : std::clamp(150 + 10 * n + 30 * houses, 175, 300);
  const int H = s.height;
  Builder b;
  startSmallMap(b, s, W, H);

  const std::uint32_t tg = static_cast<std::uint32_t>(firstgidOf(b.map.tilesets, terrainTileset(s.world)));
  auto& terrain = b.map.layers[0].cells;
  auto setT = [&](int c, int r, int tile) {
    if (c >= 0 && c < W && r >= 0 && r < H) terrain[static_cast<std::size_t>(r) * W + c] = tg + tile;
  };
  // The ground: a base across the map, a hill for the cannon and, further in, raised ground for
  // some houses. Each stretch is a column range with its top row.
  const int base = H - 6;
  const int hill = base - rng.range(2, 6);
  const int hillEnd = 24 + rng.range(0, 4);
  struct Stretch {
    int c0, c1, top;
    bool ledge = false;  // a floating ledge two cells thick over the base ground
  };
  std::vector<Stretch> ground = {{0, hillEnd, hill}};
  // Houses go right of the cannon, each on a stretch of its own.
  const int scaleTest = s.name.rfind("scale-test-", 0) == 0 ? std::atoi(s.name.c_str() + 11) : 0;
  Materials mat = own ? own->mat : materials(s.world, d, n);
  if (scaleTest == 3) mat.roof = "horizontal-long-plank";
  std::vector<House> plan;
  std::vector<int> templ;
  for (int k = 0; k < houses && own; ++k) plan.push_back(own->houses[static_cast<std::size_t>(k)]);
  for (int k = 0; k < houses && !own; ++k) {
    int maxT = std::min<int>(static_cast<int>(kTemplates.size()) - 1, 1 + n / 2);
    int t = rng.range(std::max(0, maxT - 3), maxT);
    templ.push_back(t);
    int pigs = 1 + (n >= 5) + (n >= 11 && k == houses - 1);
    // From the fourth level on, the world's own house takes one place in most levels.
    if (n >= 4 && k == houses / 2 && rng.chance(0.7))
      plan.push_back(worldTemplate(s.world)(mat, pigs));
    else
      plan.push_back(kTemplates[t].second(mat, pigs));
  }
  if (scaleTest) touchScaleTest(scaleTest, mat, plan);
  std::vector<double> houseLeft;
  int c = hillEnd + 1;
  const int room = W - c - 12;
  int gap = std::max(8, (room - 26 * houses) / (houses + 1));
  if (own) gap = std::min(gap, own->maxGap);
  int totalPigs = 0;
  for (int k = 0; k < houses; ++k) {
    int flatStart = c;
    int left = c + gap * 3 / 4 + rng.range(0, gap / 4);
    int hw = static_cast<int>(std::ceil(plan[k].width / 16.0)) + 2;
    int top = base - (k > 0 && rng.chance(0.4 + 0.03 * n) ? rng.range(1, 4) : 0);
    // The moon's tall maps set every second house on a ledge high over the ground.
    const bool ledge = H > 100 && k % 2 == 1;
    if (ledge) top = base - rng.range(18, 30);
    ground.push_back({flatStart, ledge ? std::min(W - 1, left + hw) : left - 1, base});
    ground.push_back({left, std::min(W - 1, left + hw), top, ledge});
    houseLeft.push_back(left * 16.0);
    c = left + hw + 1;
    (void)flatStart;
  }
  ground.push_back({c, W - 1, base});
  for (const auto& g : ground)
    for (int col = g.c0; col <= std::min(g.c1, W - 1); ++col)
      for (int r = g.top; r < (g.ledge ? g.top + 2 : H); ++r) {
        if (g.ledge) {
          setT(col, r,
               col == g.c0   ? tl::terrain::kPlatformLeft
               : col == g.c1 ? tl::terrain::kPlatformRight
                             : tl::terrain::kPlatform);
          continue;
        }
        bool leftEnd = col == g.c0 && g.top < base, rightEnd = col == g.c1 && g.top < base;
        int tile = r == g.top       ? tl::terrain::kSurface + (col * 7 + r) % tl::terrain::kVariants
                   : r == g.top + 1 ? tl::terrain::kFill + (col * 5) % tl::terrain::kVariants
                                    : tl::terrain::kDeep + (col * 3 + r) % tl::terrain::kVariants;
        if (leftEnd)
          tile = r == g.top       ? tl::terrain::kSurfaceLeft
                 : r == g.top + 1 ? tl::terrain::kFillLeft
                                  : tl::terrain::kDeepLeft;
        if (rightEnd)
          tile = r == g.top       ? tl::terrain::kSurfaceRight
                 : r == g.top + 1 ? tl::terrain::kFillRight
                                  : tl::terrain::kDeepRight;
        setT(col, r, tile);
      }
  // A few decorations on open ground.
  for (int k = 0; k < W / 20; ++k) {
    int col = rng.range(2, W - 3);
    int top = base;
    for (const auto& g : ground)
      if (col >= g.c0 && col <= g.c1) top = g.top;
    if (top == base && col > hillEnd + 2)
      setT(col, top - 1, tl::terrain::kDecor + rng.range(0, tl::terrain::kVariants - 1));
  }
  // Collision: one box per stretch of ground, from its top to the map's bottom.
  for (const auto& g : ground)
    if (g.c1 >= g.c0)
      b.object("collision", g.c0 * 16.0, g.top * 16.0, (std::min(g.c1, W - 1) - g.c0 + 1) * 16.0,
               (g.ledge ? 2 : H - g.top) * 16.0);

  // The cannon on its hill, and the houses.
  const std::string stand = cannonStand(s.world);
  double highest = base * 16.0;  // map y of the top of the highest house
  for (int k = 0; k < houses; ++k) {
    int top = base;
    for (const auto& g : ground)
      if (houseLeft[k] / 16 >= g.c0 && houseLeft[k] / 16 <= g.c1) top = std::min(top, g.top);
    b.house(plan[k], houseLeft[k] + 16, top * 16.0);
    highest = std::min(highest, top * 16.0 - plan[k].height());
    for (const auto& p : plan[k].pieces)
      if (p.kind.rfind("pig", 0) == 0 || p.kind == "boar") ++totalPigs;
  }
  // Hazards beside the later houses: a barrel at the foot of the first one.
  if (!mat.hazard.empty() && houses >= 2) b.place(mat.hazard, houseLeft[0] - 64, base * 16.0);
  // Walking pigs on open ground between the houses from the middle of a world on.
  if (own ? own->walker : n >= 6 && houses >= 2) {
    double from = houseLeft[0] + plan[0].width + 96, to = houseLeft[1] - 64;
    if (to - from >= 256) {
      auto [x, y] = b.place("pig", from, base * 16.0);
      if (x >= 0) {
        b.object("pig-walking", x, y, std::floor((to - from) / 16) * 16, 64,
                 {{"direction", "1"}, {"speed", d == 0 ? "25" : "50"}});
        ++totalPigs;
      }
    }
  }
  // The boar guards the last house of the last city level.
  if (s.world == "city" && n == 15) {
    b.place("boar", houseLeft.back() + plan.back().width + 48, base * 16.0);
    ++totalPigs;
  }
  int shots = s.startShots ? *s.startShots
              : own        ? own->shots[d]
                           : std::clamp(houses + (d == 0   ? 3
                                                  : d == 1 ? 2
                                                           : 1),
                                        3, 5);
  std::vector<std::pair<std::string, std::string>> cards;
  for (std::size_t k = 0; k < s.tutorials.size(); ++k)
    cards.emplace_back("tutorial" + std::to_string(k + 1), s.tutorials[k]);
  b.cannon(stand, 3 * 16.0, hill * 16.0, 1, shots, cards);
  // A second cannon further in on the later levels, on a ledge before the last house.
  if (n >= 8 && houses >= 2) {
    double x = houseLeft[houses - 2] + plan[houses - 2].width + 64;
    if (x + 192 < houseLeft.back() - 32)
      b.cannon(cannonFloat(s.world), x, (base - 14) * 16.0, 2, s.secondShots ? *s.secondShots : d == 2 ? 1 : 2);
  }
  // Gems: one high over the houses on medium and hard, a treasure chest every fifth level.
  if (d >= 1) {
    const char* gem = d == 1 ? "gem-small" : "gem-med";
    double gx = std::floor(houseLeft.back() / 16) * 16, gy = (base - 30) * 16.0;
    b.object(gem, gx, gy, 64, 64);
  }
  // The forest's one secret exit (node 10 plays level 9): on easy, a star high over the last house.
  if (s.world == "forest" && n == 9 && d == 0) b.place("secret", std::floor(houseLeft.back() / 16) * 16, highest - 256);
  if (n % 5 == 0) {  // near the map's far end, on the base ground
    double tx = (W - 14) * 16.0;
    auto [x, y] = b.place("treasure", tx, base * 16.0);
    if (x >= 0) b.object("treasure", x, y, 64, 64, {{"smallgem", "2"}, {"coin10", "1"}});
  }
  // Anchors: 1 frames the cannon, 2 the houses; the tutorial's third frames the first house.
  const double lastRight = houseLeft.back() + plan.back().width + 96;
  auto snap = [](double v) { return std::floor(v / 16) * 16; };
  for (int id : s.anchors) {
    if (id == 1)
      b.object("anchor", 0, snap((hill - 22) * 16.0), 448, 400, {{"id", "1"}});
    else if (id == 2)
      b.object("anchor", snap(houseLeft.front() - 64), snap(highest - 160), snap(lastRight - houseLeft.front() + 128),
               snap(base * 16.0 - highest + 160), {{"id", "2"}});
    else
      b.object("anchor", snap(houseLeft.front() - 64), snap(base * 16.0 - plan.front().height() - 128),
               snap(plan.front().width + 128), snap(plan.front().height() + 128), {{"id", std::to_string(id)}});
  }
  (void)totalPigs;
  return b.map;
}

// ---- the moon ----------------------------------------------------------------------------------

// The moon's two sets (moon-1 to 17, new-moon-1 to 15) are one ladder each on the tall maps: the
// ground runs low along the bottom, the cannon stands on its hill at the left, and the houses stand
// on the ground or on mesas that rise high over it. Each rung makes one thing harder: an open hut
// near the cannon first, then houses with walls, a second and a third house further away, mesas that
// hide a house from flat shots, halls on big crates, armoured pigs, and fewer spare shots. From the
// sixth rung a barrel of TNT stands beside a walled house: in front of it at first, behind it from
// the tenth rung on, where only a lob finds it.

// Crates first, then bricks (they crack at the wolf's touch but shelter a pig from debris).
Materials moonMaterials(int n) {
  Materials m;
  m.post = "vertical-short-plank";
  m.roof = "horizontal-long-plank";
  m.pig = "pig";
  m.strongPig = n >= 10 ? "pig-armor" : "pig";
  m.block = n <= 4 ? "crate-small" : "brick";
  m.big = "crate-big";
  m.roofTop = "triangle-wood-iso";
  if (n >= 6) m.hazard = "barrel-tnt";
  return m;
}

// Levels whose first draws the search could not win with plain shots, or that too many first shots
// of its grid opened, breaking the ladder: the draws to skip.
const std::map<std::string, int> kMoonRedraws = {
    {"moon-6", 2}, {"moon-9", 1}, {"moon-14", 1}, {"moon-17", 2}, {"new-moon-10", 1}};

// Levels laid out by hand where no draw of the ladder kept the rise (measured: too many first shots
// killed, or too few shots won): each house left to right with its pigs and the mesa it stands on
// (cells over the ground, 0 on the ground), where the barrel stands beside it (from the sixth rung;
// the first house that names a side has it), and the cannon's shots (0: the ladder's rule).
enum class Barrel { None, Front, Behind };
struct MoonHouse {
  Template t;
  Barrel barrel;
  int pigs, rise;
};
struct MoonPlan {
  std::vector<MoonHouse> houses;
  int shots = 0;
};
const std::map<std::string, MoonPlan> kMoonPlans = {
    // An open chapel on the ground, a walled house on the mesa behind: no one shot takes both.
    {"moon-4", {{{chapel, Barrel::None, 1, 0}, {fort, Barrel::None, 1, 12}}}},
    // The chapel on the ground, the walled house with its two pigs on the mesa behind it.
    {"moon-5", {{{chapel, Barrel::None, 1, 0}, {fort, Barrel::None, 2, 14}}}},
    // A walled house on the ground with the barrel at its door, the chapel on its mesa behind.
    {"moon-7", {{{fort, Barrel::Front, 1, 0}, {chapel, Barrel::None, 2, 16}}}},
    // Three walled houses, the first on a mesa that stops flat shots; no open hut in front any more.
    {"moon-9", {{{fort, Barrel::Front, 1, 14}, {fort, Barrel::None, 1, 0}, {bridge, Barrel::None, 2, 20}}}},
    // Two pigs in the walled house on the ground between one-pig houses on mesas, the far one the
    // highest (the last shot of the earlier layouts was won by one cell of the grid alone).
    {"moon-10", {{{hall, Barrel::Behind, 1, 12}, {fort, Barrel::None, 2, 0}, {fort, Barrel::None, 1, 18}}}},
    {"moon-11", {{{fort, Barrel::Behind, 1, 10}, {fort, Barrel::None, 2, 0}, {bridge, Barrel::None, 1, 16}}}},
    {"moon-17", {{{hall, Barrel::Behind, 1, 14}, {fort, Barrel::None, 2, 0}, {fort, Barrel::None, 1, 20}}}},
    // Three houses on three heights, so that no flat shot passes through two of them.
    {"moon-13", {{{hall, Barrel::Behind, 1, 12}, {fort, Barrel::None, 1, 0}, {fort, Barrel::None, 2, 22}}}},
    {"moon-14", {{{fort, Barrel::Behind, 1, 10}, {hall, Barrel::None, 1, 24}, {fort, Barrel::None, 2, 0}}}},
    {"moon-15", {{{fort, Barrel::Behind, 1, 12}, {hall, Barrel::None, 1, 0}, {fort, Barrel::None, 2, 16}}}},
    // No barrel to blow both houses open at once; one of the two walled.
    {"new-moon-6", {{{bridge, Barrel::None, 1, 12}, {fort, Barrel::None, 2, 0}}}},
    {"new-moon-8", {{{fort, Barrel::None, 1, 14}, {chapel, Barrel::None, 2, 0}}}},
    // A third house, and the barrel behind the ground house where only a lob finds it.
    {"new-moon-7", {{{fort, Barrel::None, 1, 14}, {fort, Barrel::Behind, 1, 0}, {bridge, Barrel::None, 1, 10}}}},
    {"new-moon-9", {{{fort, Barrel::None, 1, 14}, {fort, Barrel::Behind, 1, 0}, {fort, Barrel::None, 2, 12}}}},
    // Two walled houses, the two pigs in the one on the ground, and a pig on a bridge on the far
    // mesa (walled in a third house, only one cell of the grid reached it).
    {"new-moon-10", {{{fort, Barrel::Behind, 1, 14}, {fort, Barrel::None, 2, 0}, {bridge, Barrel::None, 1, 16}}}},
    // Halls low and walled houses high: new-moon-13's hall of two pigs on its high mesa was opened
    // only by the powerball; on 12 the two pigs stand in the ground house, so no step of the win
    // rests on one cell of the grid.
    {"new-moon-11", {{{hall, Barrel::Behind, 1, 12}, {fort, Barrel::None, 1, 0}, {fort, Barrel::None, 2, 14}}}},
    {"new-moon-12", {{{hall, Barrel::Behind, 1, 14}, {fort, Barrel::None, 2, 0}, {fort, Barrel::None, 1, 16}}}},
    {"new-moon-13", {{{fort, Barrel::Behind, 1, 14}, {hall, Barrel::None, 1, 0}, {fort, Barrel::None, 2, 16}}}},
};

tmxw::Map moonMap(const SmallSpec& s) {
  Rng rng(s.name);
  if (auto it = kMoonRedraws.find(s.name); it != kMoonRedraws.end())
    for (int k = 0; k < it->second; ++k) rng.next();
  const bool second = s.name.rfind("new-", 0) == 0;  // the new-moon set: its own silhouettes
  const int n = s.level;
  const int W = s.width ? s.width : 200, H = s.height;  // the new-moon maps: 200 by 64
  Builder b;
  startSmallMap(b, s, W, H);

  const Materials mat = moonMaterials(n);
  const auto planned = kMoonPlans.find(s.name);
  const MoonPlan* own = planned != kMoonPlans.end() ? &planned->second : nullptr;
  const int houses = own ? static_cast<int>(own->houses.size()) : n <= 3 ? 1 : n <= 8 ? 2 : 3;
  // Templates by rung: open huts and stacks, then bridges and chapels, then walled forts and halls;
  // the last house holds a second pig from the fifth rung on.
  struct Pick {
    Template t;
    bool walled;
  };
  const std::vector<Pick> early = {{hut, false}, {stack, false}},
                          middle = {{bridge, false}, {chapel, false}, {hut, false}, {fort, true}},
                          late = {{fort, true}, {hall, true}, {bridge, false}};
  const auto& pool = n <= 3 ? early : n <= 9 ? middle : late;
  std::vector<House> plan;
  std::vector<Barrel> side;  // where each house has the barrel, if it is the first to name a side
  int pigs = 0;
  for (int k = 0; k < houses; ++k) {
    if (own) {
      const MoonHouse& h = own->houses[static_cast<std::size_t>(k)];
      plan.push_back(h.t(mat, h.pigs));
      side.push_back(h.barrel);
    } else {
      const Pick& p = pool[static_cast<std::size_t>(rng.range(0, static_cast<int>(pool.size()) - 1))];
      const int inside = (n >= 5 || houses == 1) && n >= 2 && k == houses - 1 ? 2 : 1;
      plan.push_back(p.t(mat, inside));
      side.push_back(!p.walled ? Barrel::None : n <= 9 ? Barrel::Front : Barrel::Behind);
    }
    for (const auto& piece : plan.back().pieces) pigs += piece.kind.rfind("pig", 0) == 0;
  }

  // The ground: the top row of every column. The base runs along the bottom; the hill carries the
  // cannon; each house has a site of its own, on the base or on a mesa.
  const int base = H - 6, hillEnd = 22, hill = base - 4;
  std::vector<int> top(static_cast<std::size_t>(W), base);
  for (int c = 0; c <= hillEnd; ++c) top[static_cast<std::size_t>(c)] = hill;
  const int margin = 6;  // room either side of a house for the barrel
  std::vector<int> widths;
  int total = 0;
  for (const auto& h : plan)
    widths.push_back(static_cast<int>(std::ceil(h.width / 16.0)) + 2 * margin), total += widths.back();
  const int gap = houses > 1 ? std::min(16, (W - 8 - 34 - total) / (houses - 1)) : 0;
  int col = std::min(30 + 3 * n, W - 8 - total - gap * (houses - 1));
  std::vector<double> houseLeft, houseGround;
  for (int k = 0; k < houses; ++k) {
    const bool mesa = n >= 4 && (second ? k % 2 == 0 : k % 2 == 1 || (n >= 12 && k == houses - 1));
    const int rise = own    ? own->houses[static_cast<std::size_t>(k)].rise
                     : mesa ? std::min(H > 100 ? 30 : 18, 6 + n + rng.range(0, 4))
                            : 0;
    for (int c = col; c < col + widths[static_cast<std::size_t>(k)]; ++c)
      top[static_cast<std::size_t>(c)] = base - rise;
    houseLeft.push_back((col + margin) * 16.0);
    houseGround.push_back((base - rise) * 16.0);
    col += widths[static_cast<std::size_t>(k)] + gap;
  }

  // Paint the terrain column by column; the rows of a column's cliff face take the end tiles.
  const std::uint32_t tg = static_cast<std::uint32_t>(firstgidOf(b.map.tilesets, "city_terrain"));
  auto setT = [&](int c, int r, int tile) {
    if (c >= 0 && c < W && r >= 0 && r < H) b.map.layers[0].cells[static_cast<std::size_t>(r) * W + c] = tg + tile;
  };
  namespace tt = tl::terrain;
  for (int c = 0; c < W; ++c) {
    const int t = top[static_cast<std::size_t>(c)];
    const int leftTop = c > 0 ? top[static_cast<std::size_t>(c - 1)] : t,
              rightTop = c + 1 < W ? top[static_cast<std::size_t>(c + 1)] : t;
    for (int r = t; r < H; ++r) {
      const bool leftEnd = leftTop > r, rightEnd = rightTop > r;  // open air beside this cell
      const int depth = r - t;
      int tile = depth == 0   ? tt::kSurface + (c * 7 + r) % tt::kVariants
                 : depth == 1 ? tt::kFill + (c * 5) % tt::kVariants
                              : tt::kDeep + (c * 3 + r) % tt::kVariants;
      if (leftEnd)
        tile = depth == 0 ? tt::kSurfaceLeft : depth == 1 ? tt::kFillLeft : tt::kDeepLeft;
      else if (rightEnd)
        tile = depth == 0 ? tt::kSurfaceRight : depth == 1 ? tt::kFillRight : tt::kDeepRight;
      setT(c, r, tile);
    }
    if (t == base && c > hillEnd + 2 && rng.chance(0.06)) setT(c, t - 1, tt::kDecor + rng.range(0, tt::kVariants - 1));
  }
  // Collision: one box for every run of columns with the same top.
  for (int c = 0; c < W;) {
    int e = c;
    while (e + 1 < W && top[static_cast<std::size_t>(e + 1)] == top[static_cast<std::size_t>(c)]) ++e;
    const int t = top[static_cast<std::size_t>(c)];
    b.object("collision", c * 16.0, t * 16.0, (e - c + 1) * 16.0, (H - t) * 16.0);
    c = e + 1;
  }

  // The houses, and the barrel at the foot of the first walled one.
  double highest = base * 16.0;
  bool barrel = mat.hazard.empty();
  for (int k = 0; k < houses; ++k) {
    b.house(plan[static_cast<std::size_t>(k)], houseLeft[static_cast<std::size_t>(k)],
            houseGround[static_cast<std::size_t>(k)]);
    highest = std::min(highest, houseGround[static_cast<std::size_t>(k)] - plan[static_cast<std::size_t>(k)].height());
    if (!barrel && side[static_cast<std::size_t>(k)] != Barrel::None) {
      const double behind = houseLeft[static_cast<std::size_t>(k)] + plan[static_cast<std::size_t>(k)].width + 16;
      b.place(mat.hazard,
              side[static_cast<std::size_t>(k)] == Barrel::Front ? houseLeft[static_cast<std::size_t>(k)] - 80 : behind,
              houseGround[static_cast<std::size_t>(k)]);
      barrel = true;
    }
  }
  // Spare shots shrink along the ladder: two over the pigs early, one later (a cannon holds five).
  const int spare = n <= 5 ? 2 : 1;
  b.cannon("cannon-stand-moon", 3 * 16.0, hill * 16.0, 1,
           own && own->shots ? own->shots : std::clamp(pigs + spare, 3, 5));
  // A gem high over the last house, a treasure chest every fifth rung near the far end.
  b.object("gem-small", std::floor(houseLeft.back() / 16) * 16, std::max(0.0, std::floor((highest - 320) / 16) * 16),
           64, 64);
  if (n % 5 == 0) {
    auto [x, y] = b.place("treasure", (W - 6) * 16.0, base * 16.0);
    if (x >= 0) b.object("treasure", x, y, 64, 64, {{"smallgem", "2"}, {"coin10", "1"}});
  }
  // Anchors: 1 frames the cannon, 2 every house.
  auto snap = [](double v) { return std::floor(v / 16) * 16; };
  const double right = houseLeft.back() + plan.back().width + 96;
  b.object("anchor", 0, snap((hill - 22) * 16.0), 448, 400, {{"id", "1"}});
  b.object("anchor", snap(houseLeft.front() - 160), snap(highest - 160), snap(right - houseLeft.front() + 224),
           snap(base * 16.0 - highest + 160), {{"id", "2"}});
  return b.map;
}

// ---- the forest's levels ----------------------------------------------------------------------
// The forest's numbered levels are laid out one by one from a table: one idea a level, a flat
// field with the cannon on its hill, houses of straw and wood (brick closes the world) with their
// pigs inside, so a good arc opens them and a flat shot mostly does not. Easy, medium and hard
// share the field and the houses; harder puts stronger material in the walls and leaves fewer
// spare shots.

struct ForestKit {
  std::string wall, guard, post, roof, shortRoof, pig, innerPig;
};

// The forest's blocks by strength: straw (levels 1 to 5), crates (6 to 10), brick (11 to 15).
// Medium puts the next material in the guard walls before the houses, hard in every wall; the
// last levels of hard, and the castle of 15 from medium on, put armour on the pigs inside (not
// 14's: behind its three brick walls an armoured pig left no aim of the hard field's reach with
// room to win).
ForestKit forestKit(int level, int d) {
  const char* blocks[] = {"straw-small", "crate-small", "brick"};
  const int tier = (level - 1) / 5;
  ForestKit k{blocks[std::min(2, tier + (d == 2))],
              blocks[std::min(2, tier + (d >= 1))],
              "vertical-short-plank",
              "horizontal-long-plank",
              "horizontal-short-plank",
              "pig",
              "pig"};
  if ((d == 2 && level >= 13 && level != 14) || (d == 1 && level == 15)) k.innerPig = "pig-armor";
  return k;
}

// A short roof on two posts, a pig under it and a block on the roof.
House forestShed(const ForestKit& k) {
  House h;
  h.width = 192;
  h.pieces = {{k.post, 0, 0}, {k.post, 159, 0}, {k.shortRoof, 0, 192}, {k.innerPig, 64, 0}, {k.wall, 64, 225}};
  return h;
}

// Walls of blocks `rows` high either side of one or two pigs, a long roof across, a wooden
// triangle on the roof.
House forestBunker(const ForestKit& k, int rows, int pigs) {
  House h;
  h.width = 384;
  for (int r = 0; r < rows; ++r) h.pieces.push_back({k.wall, 0, 64.0 * r}), h.pieces.push_back({k.wall, 320, 64.0 * r});
  h.pieces.push_back({k.roof, 0, 64.0 * rows});
  h.pieces.push_back({k.innerPig, pigs >= 2 ? 96.0 : 160.0, 0});
  if (pigs >= 2) h.pieces.push_back({k.innerPig, 224, 0});
  h.pieces.push_back({"triangle-wood-iso", 96, 64.0 * rows + 33});
  return h;
}

struct ForestPlace {
  House house;
  int col;        // the house's left edge, in cells
  int mound = 0;  // cells of raised ground under it
};

struct ForestLevel {
  std::vector<ForestPlace> places;
  int spare[3];     // shots beyond the pigs, by difficulty
  int shift = 3;    // cells the houses stand farther off at each step of difficulty
  int medium = -1;  // where set, medium stands this many cells off instead of one step
  int hard = -1;    // and hard this many instead of two
};

// A wall of blocks `rows` high and one block thick, with nothing behind it on its own.
House forestWall(const ForestKit& k, int rows) {
  House h;
  h.width = 64;
  for (int r = 0; r < rows; ++r) h.pieces.push_back({k.guard, 0, 64.0 * r});
  return h;
}

ForestLevel forestLevel(int n, int d) {
  const ForestKit k = forestKit(n, d);
  ForestLevel l{{}, {2, 1, 0}};
  switch (n) {
    case 2:  // one shed
      l.places = {{forestShed(k), 75}};
      l.shift = 5;
      break;
    case 3:  // one bunker
      l.places = {{forestBunker(k, 2, 1), 80}};
      break;
    case 4:  // a bunker farther off
      l.places = {{forestBunker(k, 2, 1), 100}};
      l.medium = 4;
      break;
    case 5:  // a bunker of two
      l.places = {{forestBunker(k, 2, 2), 95}};
      l.hard = 9;
      break;
    case 6:  // a bunker of two behind a low wall, a bunker on a mound far off
      l.places = {{forestWall(k, 1), 85}, {forestBunker(k, 2, 2), 100}, {forestBunker(k, 2, 1), 140, 3}};
      l.medium = 4;
      l.hard = 7;
      break;
    case 7:  // a tall bunker behind a tall wall, a wall, a bunker
      l.places = {
          {forestWall(k, 3), 65}, {forestBunker(k, 3, 1), 75}, {forestWall(k, 3), 110}, {forestBunker(k, 2, 1), 125}};
      l.medium = 5;
      break;
    case 8:  // a tall bunker behind a wall, a wall, a bunker of two
      l.places = {
          {forestWall(k, 2), 65}, {forestBunker(k, 3, 1), 75}, {forestWall(k, 2), 110}, {forestBunker(k, 2, 2), 125}};
      l.medium = 4;
      l.hard = 5;
      break;
    case 9:  // two tall bunkers, each behind its wall, the far one on a mound
      l.places = {{forestWall(k, 3), 70},
                  {forestBunker(k, 3, 1), 80},
                  {forestWall(k, 3), 115},
                  {forestBunker(k, 3, 1), 130, 3}};
      l.medium = 5;
      l.hard = 7;
      break;
    case 10:  // two bunkers, each behind its wall
      l.places = {
          {forestWall(k, 2), 70}, {forestBunker(k, 3, 1), 80}, {forestWall(k, 3), 115}, {forestBunker(k, 2, 1), 130}};
      l.medium = 4;
      break;
    case 11:  // a low wall before a bunker of two, a tall bunker far off
      l.places = {{forestWall(k, 1), 90}, {forestBunker(k, 2, 2), 105}, {forestBunker(k, 3, 1), 145}};
      l.hard = 8;
      break;
    case 12:  // a bunker, then a wall before a bunker of two on a mound
      l.places = {{forestBunker(k, 2, 1), 82}, {forestWall(k, 2), 112}, {forestBunker(k, 2, 2), 126, 4}};
      l.medium = 5;
      l.hard = 9;
      break;
    case 13:  // a walled bunker, a wall, a tall bunker of two on a mound, a shed far off
      l.places = {{forestWall(k, 3), 65},
                  {forestBunker(k, 2, 1), 75},
                  {forestWall(k, 3), 110},
                  {forestBunker(k, 3, 2), 125, 3},
                  {forestShed(k), 170}};
      l.medium = 2;
      l.hard = 3;
      break;
    case 14:  // three walled bunkers: two pigs in the near one, one in each of the others
      // On easy the near wall stands a block lower, so that arcs of some room clear it.
      l.places = {{forestWall(k, d == 0 ? 3 : 4), 80}, {forestBunker(k, 3, 2), 95}, {forestWall(k, 3), 130},
                  {forestBunker(k, 2, 1), 145},        {forestWall(k, 3), 175},     {forestBunker(k, 2, 1), 188, 3}};
      // On easy the far bunker stands on the flat, so more than one arc reaches its pig.
      if (d == 0) l.places[5].mound = 0;
      l.medium = 2;
      l.hard = 5;  // a step nearer than two: from six cells off only full pulls reached the bunkers
      break;
    default: {  // the castle: a wall, a bunker of two on a mound, a walled bunker far off; the hall's back pig
                // wears armour even on easy, so no one shot empties the hall
      House hall = forestBunker(k, 3, 2);
      for (auto& piece : hall.pieces)
        if (piece.kind == k.innerPig && piece.x == 224) piece.kind = "pig-armor";
      l.places = {{forestWall(k, 4), 80}, {hall, 100, 4}, {forestWall(k, 3), 150}, {forestBunker(k, 2, 1), 160}};
      l.medium = 2;
      break;
    }
  }
  return l;
}

tmxw::Map forestMap(const SmallSpec& s) {
  const int n = s.level, d = std::max(0, s.difficulty);
  ForestLevel lv = forestLevel(n, d);
  // Harder: the same houses a little farther off; from level 6 on the whole field is deeper.
  const int chosen = d == 1 ? lv.medium : d == 2 ? lv.hard : 0;
  const int offset = chosen >= 0 ? chosen : lv.shift * d;
  for (auto& p : lv.places) p.col += offset + (n >= 6 ? 3 : 0);
  int right = 0;
  for (const auto& p : lv.places) right = std::max(right, p.col + static_cast<int>(std::ceil(p.house.width / 16)));
  const int W = std::max(175, right + 40), H = s.height;
  Builder b;
  startSmallMap(b, s, W, H);
  const std::uint32_t tg = static_cast<std::uint32_t>(firstgidOf(b.map.tilesets, "forest_terrain_tileset"));

  // Ground: the base, the cannon's hill and a mound under each raised house; each a column range
  // with its top row, drawn and given one collision box.
  const int base = H - 6, hill = base - 4, hillEnd = 25;
  std::vector<std::array<int, 3>> ground = {{0, hillEnd, hill}};
  int c = hillEnd + 1;
  for (const auto& p : lv.places) {
    if (!p.mound) continue;
    const int w = static_cast<int>(std::ceil(p.house.width / 16)) + 4;
    ground.push_back({c, p.col - 3, base});
    ground.push_back({p.col - 2, p.col - 3 + w, base - p.mound});
    c = p.col - 2 + w;
  }
  ground.push_back({c, W - 1, base});
  for (const auto& [c0, c1, top] : ground) {
    for (int col = c0; col <= c1; ++col)
      for (int r = top; r < H; ++r) {
        const int depth = r - top;
        const bool raised = top < base, l = raised && col == c0, rt = raised && col == c1;
        int tile = depth == 0   ? (l    ? tl::terrain::kSurfaceLeft
                                   : rt ? tl::terrain::kSurfaceRight
                                        : tl::terrain::kSurface + col % 8)
                   : depth == 1 ? (l    ? tl::terrain::kFillLeft
                                   : rt ? tl::terrain::kFillRight
                                        : tl::terrain::kFill + col * 5 % 8)
                                : (l    ? tl::terrain::kDeepLeft
                                   : rt ? tl::terrain::kDeepRight
                                        : tl::terrain::kDeep + (col * 3 + r) % 8);
        b.map.layers[0].cells[static_cast<std::size_t>(r) * W + col] = tg + tile;
      }
    b.object("collision", c0 * 16.0, top * 16.0, (c1 - c0 + 1) * 16.0, (H - top) * 16.0);
  }

  int pigs = 0;
  double highest = base * 16.0;
  for (const auto& p : lv.places) {
    const double groundY = (base - p.mound) * 16.0;
    b.house(p.house, p.col * 16.0, groundY);
    highest = std::min(highest, groundY - p.house.height());
    for (const auto& piece : p.house.pieces) pigs += piece.kind.rfind("pig", 0) == 0;
  }
  b.cannon("cannon-stand-forest", 3 * 16.0, hill * 16.0, 1, std::clamp(pigs + lv.spare[d], 1, 5));
  if (d >= 1)
    b.object(d == 1 ? "gem-small" : "gem-med", lv.places.back().col * 16.0, std::floor(highest / 16) * 16 - 192, 64,
             64);
  // The forest's one secret exit (node 10 plays level 9): on easy, a star high over the last house.
  if (n == 9 && d == 0) b.place("secret", lv.places.back().col * 16.0, std::floor(highest / 16) * 16 - 256);
  if (n % 5 == 0) {
    auto [x, y] = b.place("treasure", (W - 14) * 16.0, base * 16.0);
    if (x >= 0) b.object("treasure", x, y, 64, 64, {{"smallgem", "2"}, {"coin10", "1"}});
  }
  // Anchors: 1 frames the cannon, 2 the houses.
  auto snap = [](double v) { return std::floor(v / 16) * 16; };
  const double left = lv.places.front().col * 16.0 - 64;
  b.object("anchor", 0, snap((hill - 22) * 16.0), 448, 400, {{"id", "1"}});
  b.object("anchor", snap(left), snap(highest - 160), snap(right * 16.0 + 192 - left),
           snap(base * 16.0 - highest + 160), {{"id", "2"}});
  return b.map;
}

bool forestDesigned(const SmallSpec& s) {
  return s.world == "forest" && s.name.rfind("new-forest-", 0) == 0 && s.level >= 2 && s.difficulty >= 0 &&
         s.tutorials.empty();
}

// ---- the city's own levels ----------------------------------------------------------------------
//
// From its fourth level on the city is laid out from a plan per level, not drawn at random: the
// city's steel never gives, so each house shows its way in. A barrel of TNT at a steel bunker's
// door, a steel well open to a lob, a girder shelf walled with blocks on the cannon's side, a pig
// high on steel stilts. Easy, medium and hard of a level share the plan; harder puts stronger
// blocks where the shot must land, a guard before the barrel, armoured pigs that need two blasts
// (so the bunker and the well then hold a second barrel) and fewer spare shots.

namespace city {

const char* const kGirderShort = "girder-vertical-short";  // 32 x 192
const char* const kGirderTall = "girder-vertical-long";    // 32 x 384
const char* const kBeamLong = "girder-horizontal-long";    // 384 x 32
const char* const kBeamShort = "girder-horizontal-short";  // 192 x 32
const char* const kBarrel = "barrel-tnt";

// What one difficulty puts in the key places of a level's plan.
struct Tier {
  std::string wall;      // the blocks a shot breaks to reach a pig
  std::string guard;     // what hides a bunker's barrel from a flat shot; empty: the barrel is open
  std::string pig;       // the pig that the plan shelters
  double pit = 0;        // extra room between a bunker's guard and its barrel, so more lobs find it
  bool lowWell = false;  // the well's walls half as tall: shots clear it to the house behind
  double shelfPig = 96;  // where the pig inside a shelf stands, from its wall
  bool armoured() const { return pig == "pig-armor"; }
};

Tier tier(int level, int d) {
  const char* walls[] = {"crate-small", "brick", "crate-grate"};
  const char* guards[] = {"", "crate-small", "crate-grate"};
  const bool armour = (d == 2 && level >= 5) || (d == 1 && level >= 10);
  return {walls[d], d == 0 && level >= 7 ? guards[1] : guards[d], armour ? "pig-armor" : "pig"};
}

// Levels whose bunker barrel took a lob only one aim found: a wider pit before it (on hard 14 a
// narrow one: 64 left no plain win; on hard 15 a lob within half a degree of one aim).
double pit(int level, int d) {
  if (d == 2 && (level == 8 || level == 10 || level == 15)) return 64;
  if (d == 2 && level == 14) return 16;
  return 0;
}

// Levels where the well before the shelf left its wall to one exact aim: a low well on easy.
bool lowWell(int level, int d) { return level == 9 && d == 0; }

// Levels whose pig inside the shelf fell only to a few exact aims (none on easy 15; on easy and
// medium 13 a flat shot into the wall had to be exact): it stands against the wall, so a shot that
// drives the wall in reaches it.
double shelfPig(int level, int d) {
  return level == 11 || (level == 6 && d == 2) || (level == 13 && d <= 1) || (level == 15 && d == 0) ? 64 : 96;
}

// A steel box with the pig inside and a barrel at its door: the blast reaches through the steel.
House bunker(const Tier& t) {
  House h;
  const double x0 = t.guard.empty() ? 0 : 64 + t.pit, fx = x0 + 64;
  if (!t.guard.empty()) h.pieces.push_back({t.guard, 0, 0});
  if (t.guard == "crate-grate")
    h.pieces.push_back({t.guard, 0, 64});  // on hard the guard hides the barrel from a flat shot
  h.pieces.push_back({kBarrel, x0, 0});
  h.pieces.push_back({kGirderShort, fx, 0});
  h.pieces.push_back({kGirderShort, fx + 352, 0});
  h.pieces.push_back({kBeamLong, fx, 192});
  h.pieces.push_back({t.pig, fx + 160, 0});
  if (t.armoured()) h.pieces.push_back({kBarrel, fx + 32, 0});  // the second blast, set off by the first
  h.pieces.push_back({"brick", fx + 64, 224});
  h.pieces.push_back({"brick", fx + 256, 224});
  h.width = fx + 384;
  return h;
}

// Two tall steel walls with no roof: a lob drops in on the pig or on the barrel beside it.
House well(const Tier& t) {
  House h;
  h.width = 384;
  const char* side = t.lowWell ? kGirderShort : kGirderTall;
  h.pieces = {{side, 0, 0}, {side, 352, 0}, {t.wall, 32, 0}, {t.wall, 32, 64}, {t.pig, 160, 0}, {kBarrel, 272, 0}};
  if (t.armoured()) h.pieces.push_back({kBarrel, 272, 64});
  return h;
}

// A girder shelf: steel on the far side and on top, blocks on the cannon's side with a pig just
// behind them, and one on the roof between two blocks. Its pigs are plain: the wall is the idea.
// From level 11 a steel cap over the roof's pig leaves it to a flat shot through a block.
House shelf(const Tier& t, int level) {
  House h;
  h.width = 384;
  h.pieces = {{t.wall, 0, 0},         {t.wall, 0, 64},   {t.wall, 0, 128},  {kGirderShort, 352, 0}, {kBeamLong, 0, 192},
              {"pig", t.shelfPig, 0}, {t.wall, 64, 224}, {"pig", 160, 224}, {t.wall, 256, 224}};
  if (level >= 11) h.pieces.push_back({kBeamShort, 96, 288});
  return h;
}

// A pig high on steel stilts between two blocks; from level 11 under a steel cap, so no lob
// drops on it and a shot must come in level with the blocks.
House stilts(const Tier& t, int level) {
  House h;
  h.width = 192;
  h.pieces = {{kGirderTall, 0, 0}, {kGirderTall, 160, 0}, {kBeamShort, 0, 384},
              {t.wall, 0, 416},    {"pig", 64, 416},      {t.wall, 128, 416}};
  // Levels 13 and 14 keep their stilts open (13 but on hard): capped behind bricks no shot was found
  // that wins medium 14 (and on medium 13 only a level shot within half a degree), behind crates on
  // easy only one exact aim reached the pig, and behind grate crates on hard 14 a shot within half a
  // degree of one aim.
  const bool capped = level >= 11 && level != 14 && !(level == 13 && t.wall != "crate-grate");
  if (capped) h.pieces.push_back({kBeamShort, 0, 480});
  return h;
}

// A row of barrels out in the open before a bunker whose own barrel is guarded: any of them sets
// off the rest, each standing in the last one's blast. Two where the chain first comes, one later.
House chain(const Tier& t, int level) {
  House h = bunker(t);
  const int barrels = level <= 7 ? 2 : 1;
  for (auto& p : h.pieces) p.x += 192.0 * barrels + 64;
  for (int k = barrels - 1; k >= 0; --k) h.pieces.insert(h.pieces.begin(), {kBarrel, 192.0 * k, 0});
  h.width += 192.0 * barrels + 64;
  // On the last level a low steel wall, a barrel's length before the row, hides it from a flat
  // shot: it wants a lob.
  if (level >= 15) {
    for (auto& p : h.pieces) p.x += 192;
    h.pieces.insert(h.pieces.begin(), {kGirderShort, 0, 0});
    h.width += 192;
  }
  return h;
}

// The boar's pen: a barrel before it and steel behind, so a blast or a shot drives it into the
// girder (the boar dies of a hard knock, never of the wolf's touch).
House pen() {
  House h;
  h.width = 208;
  h.pieces = {{kBarrel, 0, 0}, {"boar", 64, 0}, {kGirderShort, 176, 0}};
  return h;
}

enum Plan { Hut, Stack, Fort, Bunker, Well, Shelf, Stilts, Chain, Pen };

struct LevelPlan {
  std::vector<Plan> houses;
  std::vector<int> plinths;  // rows of raised ground under each house (0: the street)
};

// Levels 4 to 15: the bunker's barrel, the well, the shelf and the stilts arrive one at a time,
// then come together.
const LevelPlan kPlans[16] = {
    {},
    {},
    {},
    {},
    {{Fort, Bunker}, {0, 0}},              // 4: TNT at the door
    {{Well, Stack}, {0, 2}},               // 5: the well wants a lob
    {{Shelf, Fort}, {0, 2}},               // 6: the shelf's weak side
    {{Chain, Fort}, {0, 2}},               // 7: a chain of barrels
    {{Bunker, Stilts}, {0, 0}},            // 8: high on stilts
    {{Well, Shelf}, {0, 3}},               // 9
    {{Bunker, Stilts, Stack}, {0, 0, 2}},  // 10
    {{Shelf, Chain}, {2, 0}},              // 11
    {{Stilts, Well, Bunker}, {0, 0, 0}},   // 12
    {{Shelf, Stilts, Well}, {3, 0, 0}},    // 13
    {{Bunker, Well, Stilts}, {0, 2, 0}},   // 14
    {{Chain, Shelf, Pen}, {0, 3, 0}},      // 15: and the boar
};

House build(Plan p, const Tier& t, const Materials& m, int level) {
  switch (p) {
    case Hut: return hut(m, 1);
    case Stack: return stack(m, 1);
    case Fort: {
      // On 6 and 7 the fort is of the tier's wall: in brick on easy 7 it took few aims, and on
      // hard its brick fell on the armoured pig from one aim alone (grate crates slide into it).
      Materials f = m;
      if (level == 6 || level == 7) f.block = t.wall;
      return fort(f, 1);
    }
    case Bunker: return bunker(t);
    case Well: return well(t);
    case Shelf: return shelf(t, level);
    case Stilts: return stilts(t, level);
    case Chain: return chain(t, level);
    case Pen: return pen();
  }
  return {};
}

}  // namespace city

tmxw::Map cityMap(const SmallSpec& s) {
  const int n = s.level, d = std::max(0, s.difficulty);
  const city::LevelPlan& plan = city::kPlans[n];
  city::Tier t = city::tier(n, d);
  t.pit = city::pit(n, d);
  t.lowWell = city::lowWell(n, d);
  t.shelfPig = city::shelfPig(n, d);
  Materials m = materials("city", d, n);
  if (d == 2 && n >= 5) m.pig = "pig-armor";  // on hard the plain houses hold armoured pigs too
  std::vector<House> houses;
  for (auto p : plan.houses) houses.push_back(city::build(p, t, m, n));
  const int count = static_cast<int>(houses.size());
  const int W = std::clamp(170 + 6 * n + 20 * count, 200, 280), H = s.height;
  Builder b;
  startSmallMap(b, s, W, H);

  // The street: one level of ground, the cannon's block at the left and a raised block under some
  // houses, each a stretch of ground with its collision box.
  const std::uint32_t tg = static_cast<std::uint32_t>(firstgidOf(b.map.tilesets, "city_terrain"));
  namespace tt = tl::terrain;
  auto stretch = [&](int c0, int c1, int top, bool raised) {
    for (int c = c0; c <= c1; ++c)
      for (int r = top; r < H; ++r) {
        const int row = std::min(r - top, 2);  // surface, fill, deep
        int tile = (row == 0 ? tt::kSurface : row == 1 ? tt::kFill : tt::kDeep) + (c * 7 + r * 3) % tt::kVariants;
        if (raised && (c == c0 || c == c1))
          tile = (row == 0 ? tt::kSurfaceLeft : row == 1 ? tt::kFillLeft : tt::kDeepLeft) + (c == c1);
        b.map.layers[0].cells[static_cast<std::size_t>(r) * W + c] = tg + tile;
      }
    b.object("collision", c0 * 16.0, top * 16.0, (c1 - c0 + 1) * 16.0, (H - top) * 16.0);
  };
  const int base = H - 6, hill = base - 4, hillEnd = 26;
  std::vector<int> widths;
  int sum = 0;
  for (const auto& h : houses) widths.push_back(static_cast<int>(std::ceil(h.width / 16.0)) + 4), sum += widths.back();
  // Houses stand close together within easy reach; the street beyond leaves room to fall.
  const int gap = std::clamp((W - hillEnd - 10 - sum) / (count + 1), 8, 14);
  std::vector<int> lefts;  // columns where each house's raised block (or place) begins
  int c = hillEnd + 1 + gap;
  for (int k = 0; k < count; ++k) lefts.push_back(c), c += widths[static_cast<std::size_t>(k)] + gap;
  // Ground from left to right: the hill, then street and plinths in turn.
  stretch(0, hillEnd, hill, true);
  int from = hillEnd + 1;
  for (int k = 0; k < count; ++k) {
    const int rows = plan.plinths[static_cast<std::size_t>(k)];
    if (!rows) continue;
    const int c0 = lefts[static_cast<std::size_t>(k)], c1 = c0 + widths[static_cast<std::size_t>(k)] - 1;
    if (c0 > from) stretch(from, c0 - 1, base, false);
    stretch(c0, c1, base - rows, true);
    from = c1 + 1;
  }
  if (from < W) stretch(from, W - 1, base, false);

  double highest = base * 16.0;
  for (int k = 0; k < count; ++k) {
    const double ground = (base - plan.plinths[static_cast<std::size_t>(k)]) * 16.0;
    const double left = (lefts[static_cast<std::size_t>(k)] + 2) * 16.0;
    b.house(houses[static_cast<std::size_t>(k)], left, ground);
    highest = std::min(highest, ground - houses[static_cast<std::size_t>(k)].height());
  }
  // Hard 6 keeps medium's spare shot: with a shot for each pig, the fort's armoured pig and the
  // shelf's fell only to aims within half a degree of one.
  const int spare = d == 0 ? 3 : d == 1 || (d == 2 && n == 6) ? 2 : 1;
  const int shots = std::clamp(count + spare, 3, 5);
  b.cannon("cannon-stand-city", 3 * 16.0, hill * 16.0, 1, shots);
  const double firstLeft = (lefts.front() + 2) * 16.0;
  const double lastRight = (lefts.back() + widths.back()) * 16.0 + 96;
  if (d >= 1) b.object(d == 1 ? "gem-small" : "gem-med", (lefts.back() + 2) * 16.0, (base - 30) * 16.0, 64, 64);
  if (n % 5 == 0) {
    auto [x, y] = b.place("treasure", (W - 6) * 16.0, base * 16.0);
    if (x >= 0) b.object("treasure", x, y, 64, 64, {{"smallgem", "2"}, {"coin10", "1"}});
  }
  auto snap = [](double v) { return std::floor(v / 16) * 16; };
  b.object("anchor", 0, snap((hill - 22) * 16.0), 448, 400, {{"id", "1"}});
  b.object("anchor", snap(firstLeft - 64), snap(highest - 160), snap(lastRight - firstLeft + 128),
           snap(base * 16.0 - highest + 160), {{"id", "2"}});
  return b.map;
}

// ---- the mansion maps -------------------------------------------------------------------------

struct MansionSpec {
  std::string world, mat;
  std::vector<std::string> order;  // tileset names in file order
  std::vector<int> anchors = {};
  bool walkingPigs = false, leftCannons = false, ceilings = false, bareCollision = false;
  std::string tutorial1 = {};
};

tmxw::Map mansionMap(const MansionSpec& s) {
  Rng rng(s.world + "-mansion-" + s.mat);
  const int W = s.mat == "brick" ? 40 : s.mat == "stick" ? 60 : 48;
  const int H = s.mat == "brick" ? 60 : s.mat == "stick" ? 50 : 41;
  const bool straw = s.mat == "straw";
  Builder b;
  b.cell = 64;
  b.map.width = W, b.map.height = H, b.map.tileSize = 64;
  int g = 1;
  std::string art = s.mat + "-mansion";
  for (const auto& name : s.order) {
    tmxw::Tileset t;
    if (name == "cannons")
      t = markerSet("cannons", g, 64, straw ? std::set<int>{} : std::set<int>{1, 2, 6});
    else if (name == "straw-objects")
      t = markerSet("straw-objects", g, 64);
    else {
      t.name = art;
      t.firstgid = g;
      t.image = "resources/" + art + ".png";
      t.tileSize = 64;
      t.imageSize = 1024;
    }
    b.map.tilesets.push_back(t);
    g += 256;
  }
  const std::uint32_t ag = static_cast<std::uint32_t>(firstgidOf(b.map.tilesets, art));
  std::vector<std::string> names = s.mat == "brick" ? std::vector<std::string>{"bgWindows", "mg", "fg"}
                                   : s.mat == "stick"
                                       ? std::vector<std::string>{"bgWindows", "wood panels", "trees", "levels"}
                                       : std::vector<std::string>{"bgWindows", "mg", "pillars", "fg"};
  b.map.layers.push_back({s.mat == "stick" ? "bg" : "bgTowers", false, 1, {}});
  for (const auto& n : names) b.map.layers.push_back({n, true, 1, {}});
  b.map.layers.push_back({"markers", true, 1, {}});
  for (auto& l : b.map.layers) l.cells.assign(static_cast<std::size_t>(W) * H, 0);
  b.markers = &b.map.layers.back().cells;
  b.map.objects.name = s.mat == "brick" ? "object layer" : s.mat == "stick" ? "Object Layer 1" : "objects";
  auto set = [&](std::size_t layer, int c, int r, int tile) {
    if (c >= 0 && c < W && r >= 0 && r < H) b.map.layers[layer].cells[static_cast<std::size_t>(r) * W + c] = ag + tile;
  };
  namespace mt = tl::mansion;
  // Storeys: floors every eight rows from the bottom; the top storey is under the roof. Every
  // storey has its cannon on the left, each two columns right of the one below: a steep shot climbs
  // through the hatch in the floor above into the next cannon.
  const int storey = 8;
  std::vector<int> floors;  // map rows of the floors' top, bottom up
  for (int r = H - 1; r > 6; r -= storey) floors.push_back(r);
  auto cannonColumn = [](std::size_t k) { return 2 + 2 * static_cast<int>(k); };
  // Above the ground floor each floor has a hatch three columns wide right under its cannon, no
  // wider than the cannon's entry ring: whatever climbs through it is caught by that cannon, so no
  // shot from a lower storey flies on up the stairwell to the pigs of the storeys above.
  auto floorStart = [&](std::size_t k) { return k == 0 ? 0 : cannonColumn(k) + 3; };  // first column right of the hatch
  auto holeStart = [&](std::size_t k) { return k == 0 ? 0 : cannonColumn(k); };       // the hatch's first column
  for (int c = 0; c < W; ++c)
    for (int r = 0; r < H; ++r) {
      set(0, c, r, mt::kWall + (c + r) % mt::kVariants);
      set(1, c, r, mt::kWall + (c * 3 + r) % mt::kVariants);
    }
  for (int c = 2; c + 1 < W; c += 6)  // windows in the back wall
    for (int r = 2; r + 1 < H; r += 5) {
      set(1, c, r, mt::kWindowTop), set(1, c + 1, r, mt::kWindowTop + 1);
      set(1, c, r + 1, mt::kWindowBottom), set(1, c + 1, r + 1, mt::kWindowBottom + 1);
    }
  for (std::size_t k = 0; k < floors.size(); ++k)  // panels along the lower part of each storey
    for (int c = 0; c < W; ++c)
      for (int r = floors[k] - 2; r < floors[k]; ++r) set(2, c, r, mt::kPanel + (c + r) % mt::kVariants);
  const std::size_t front = b.map.layers.size() - 2;  // the last named layer
  if (names.size() == 4) {                            // pillars (straw) or trees (stick) between the storeys' houses
    for (std::size_t k = 0; k < floors.size(); ++k)
      for (int c = 8; c < W - 4; c += 12) {
        int top = floors[k] - storey + 1;
        if (s.mat == "stick") {
          set(3, c, floors[k] - 3, mt::kTreeTop), set(3, c, floors[k] - 2, mt::kTreeTop + 16),
              set(3, c, floors[k] - 1, mt::kTrunk);
        } else {
          set(3, c, std::max(0, top), mt::kPillarTop);
          for (int r = std::max(0, top) + 1; r < floors[k] - 1; ++r) set(3, c, r, mt::kPillar);
          set(3, c, floors[k] - 1, mt::kPillarBottom);
        }
      }
  }
  for (int c = 0; c < W; ++c) {
    for (std::size_t k = 0; k < floors.size(); ++k)
      if (c >= floorStart(k) || c < holeStart(k)) set(front, c, floors[k], mt::kFloor + c % mt::kVariants);
    set(front, c, 0, mt::kFrameTop + c % mt::kVariants);
    set(front, c, 1, mt::kRoof + c % mt::kVariants);
  }
  for (int r = 0; r < H; ++r) set(front, 0, r, mt::kFrameSide), set(front, W - 1, r, mt::kFrameSide + 1);

  // Collision: each floor across the mansion, 64 high; the level adds the walls and ceiling.
  for (std::size_t k = 0; k < floors.size(); ++k)
    b.object("collision", floorStart(k) * 64.0, floors[k] * 64.0, (W - floorStart(k)) * 64.0, 64);
  for (std::size_t k = 1; k < floors.size(); ++k)
    if (holeStart(k) > 0) b.object("collision", 0, floors[k] * 64.0, holeStart(k) * 64.0, 64);
  if (s.ceilings)  // the roof's slopes, which the wolf glances off
    for (int side = 0; side < 2; ++side) {
      tmxw::Object o;
      o.type = "collision-poly-ceiling";
      o.x = side ? (W - 6) * 64.0 : 0;
      o.y = 2 * 64.0;
      o.polygon = side ? std::vector<std::pair<double, double>>{{0, 0}, {384, 0}, {384, 192}}
                       : std::vector<std::pair<double, double>>{{0, 0}, {384, 0}, {0, 192}};
      b.map.objects.objects.push_back(o);
    }

  // Every storey: a house of the material on the right, its pigs; its cannon in the well, with a
  // shot for each pig, one to climb on and the mansion's spare shots.
  const Materials m = materials(s.world == "moon" ? "city" : s.world,
                                s.mat == "straw"   ? 0
                                : s.mat == "stick" ? 1
                                                   : 2,
                                8);
  Materials mm = m;
  mm.block = s.mat == "straw" ? "straw-small" : s.mat == "stick" ? "crate-small" : "brick";
  mm.big = s.mat == "straw" ? "straw-big" : s.mat == "stick" ? "crate-big" : "bigbrick";
  mm.pig = mm.strongPig = "pig";
  // Straw mansions close each world's first third, brick its last: the houses stand farther from
  // their cannons and fewer shots are spare as the material grows stronger.
  const int matRank = straw ? 0 : s.mat == "stick" ? 1 : 2;
  const int spare = matRank == 0 ? 2 : 1;
  int cannonId = 1;
  for (std::size_t k = 0; k < floors.size(); ++k) {
    double ground = floors[k] * 64.0;
    const auto& t = kMansionTemplates[static_cast<std::size_t>(rng.range(0, 3))];
    const int pigs = k == 0 ? 1 : 2;
    int storeyPigs = pigs;
    House h = t.second(mm, pigs);
    const int rightEdge = std::min(W - 3, cannonColumn(k) + 21 + 4 * matRank + static_cast<int>(k % 2) * 6);
    double left = rightEdge * 64.0 - h.width;
    b.house(h, left, ground);
    if (k >= 1 && k + 1 < floors.size()) {  // a second house nearer the cannons on the middle storeys
      House h2 = kMansionTemplates[static_cast<std::size_t>(rng.range(0, 3))].second(mm, 1);
      const double left2 = std::floor((left - h2.width - 192) / 64) * 64;
      if (left2 >= (floorStart(k) + 4) * 64.0) b.house(h2, left2, ground), ++storeyPigs;
    }
    if (s.walkingPigs && k == 0) {
      // Straw leaves the walking pig on the open floor in front of the first house (as does a
      // mansion whose low wall guards its round); stick and brick keep it behind the house, out of
      // reach of flat shots, so the first shot must lob or break in.
      const int from = matRank == 0 || s.bareCollision ? 12 : rightEdge + 1;
      const int round = std::min(12, W - 2 - from);
      auto [x, y] = b.place("pig", from * 64.0, ground);
      if (x >= 0)
        b.object("pig-walking", x, y, round * 64.0, 64, {{"direction", "-1"}, {"speed", k % 2 ? "25" : "50"}});
      if (x >= 0) ++storeyPigs;
    }
    std::vector<std::pair<std::string, std::string>> extra;
    if (cannonId == 1 && !s.tutorial1.empty()) extra.emplace_back("tutorial1", s.tutorial1);
    const int uses = std::min(5, storeyPigs + (k + 1 < floors.size() ? 1 : 0) + spare);
    b.cannon("cannon-float", cannonColumn(k) * 64.0, ground - 64, cannonId++, uses, extra);
  }
  if (s.leftCannons)  // a cannon at the far end of the top storey, facing back: the top from both sides
    b.cannon(straw ? "cannon-float-left" : "cannon-float", (W - 5) * 64.0, floors.back() * 64.0 - 64, cannonId++, 3,
             {{"direction", "180"}});
  if (straw) b.place("gem-med", 20 * 64.0, floors.back() * 64.0 - 192);
  // Anchors: the named ids over the bottom storey (1), the top storeys (2) and the middle (3, 7).
  for (int id : s.anchors) {
    int f = id == 1   ? 0
            : id == 2 ? static_cast<int>(floors.size()) - 1
            : id == 3 ? 1
                      : std::min<int>(2, static_cast<int>(floors.size()) - 1);
    double top = (floors[static_cast<std::size_t>(f)] - storey) * 64.0;
    b.object("anchor", id == 1 ? 0 : W * 32.0, std::max(0.0, top), W * 32.0, storey * 64.0,
             {{"id", std::to_string(id)}});
  }
  if (s.bareCollision)  // a low wall between the first cannon and the walking pig's round
    b.object("collision", 9 * 64.0, (floors[0] - 3) * 64.0, 2 * 64.0, 3 * 64.0);
  return b.map;
}

// ---- the level list ---------------------------------------------------------------------------

void write(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

int main(int argc, char** argv) {
  std::string root = ".";
  std::set<std::string> only;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--root" && i + 1 < argc)
      root = argv[++i];
    else if (a.rfind("--", 0) == 0) {
      std::fprintf(stderr, "usage: generate-levels [--root DIR] [NAME ...]\n");
      return 2;
    } else
      only.insert(a);
  }
  std::vector<SmallSpec> small;
  const char* diffs[] = {"easy", "med", "hard"};
  auto add = [&](SmallSpec s) { small.push_back(std::move(s)); };
  // The forest: the tutorial and levels 2 to 15.
  add({.name = "new-forest-new-tutorial",
       .world = "forest",
       .level = 1,
       .difficulty = 0,
       .anchors = {1, 2, 3},
       .tutorials = {"1", "8", "7"}});
  for (int n = 2; n <= 15; ++n)
    for (int d = 0; d < 3; ++d)
      add({.name = "new-forest-" + std::to_string(n) + "-" + diffs[d], .world = "forest", .level = n, .difficulty = d});
  // The cave: fixed sizes, tileset orders, start shots and the hard map's faded terrain.
  const int caveWidths[16] = {0, 225, 195, 175, 225, 195, 225, 275, 285, 300, 225, 275, 275, 300, 285, 300};
  for (int n = 1; n <= 15; ++n)
    for (int d = 0; d < 3; ++d) {
      SmallSpec s{
          .name = "new-cave-" + std::to_string(n) + "-" + diffs[d], .world = "cave", .level = n, .difficulty = d};
      s.width = caveWidths[n];
      s.layout = Layout::CaveLate;
      if (n == 1 || n == 2 || n == 10 || (n == 4 && d == 0)) s.layout = Layout::CaveEarly;
      if (n == 3 && d == 2) s.layout = Layout::Moon;
      if (n == 11) s.layout = Layout::Cave11;
      if (n == 3) s.apart = {"forest_terrain_tileset"};
      if (n == 1 && d == 2) s.terrainOpacity = 0.9;
      const int shots[16][3] = {{0}, {3, 3, 3}, {3, 3, 3}, {4, 3, 3}, {4, 0, 0}, {0},       {0},       {0},
                                {0}, {0},       {0},       {0},       {3, 3, 3}, {3, 5, 5}, {5, 4, 4}, {0}};
      if (shots[n][d]) s.startShots = shots[n][d];
      add(s);
    }
  for (int n = 1; n <= 15; ++n)
    for (int d = 0; d < 3; ++d)
      add({.name = "new-city-" + std::to_string(n) + "-" + diffs[d], .world = "city", .level = n, .difficulty = d});
  for (int n = 1; n <= 17; ++n) {
    SmallSpec s{.name = "moon-" + std::to_string(n), .world = "moon", .level = n, .difficulty = 1};
    s.width = 200, s.height = 160, s.layout = Layout::Moon, s.terrainName = "terrain tiles";
    if (n == 1)
      s.layout = Layout::Moon1, s.terrainName = "Terrain Layer",
      s.apart = {"cave_terrain_tileset", "forest_terrain_tileset"};
    if (n == 2) s.layout = Layout::Moon2;
    if (n == 14) s.layout = Layout::Moon14;
    add(s);
  }
  for (int n = 1; n <= 15; ++n)
    add({.name = "new-moon-" + std::to_string(n), .world = "moon", .level = n, .difficulty = 1});
  for (int n = 1; n <= 4; ++n) {
    SmallSpec s{.name = "scale-test-" + std::to_string(n), .world = "moon", .level = 3 * n, .difficulty = 1};
    if (n == 2 || n == 3) s.startShots = 5;
    if (n == 4) s.secondShots = 4;  // where a full shot from the start lands
    add(s);
  }
  for (int n = 1; n <= 12; ++n)
    add({.name = "tropics-" + std::to_string(n), .world = "tropics", .level = n + 2, .difficulty = 1});
  for (int d = 0; d < 3; ++d)
    add({.name = std::string("new-forest-1-") + diffs[d],
         .world = "forest",
         .level = 1,
         .difficulty = d,
         .tutorials = {"1"}});
  add({.name = "new-forest-1-new", .world = "forest", .level = 1, .difficulty = 0, .tutorials = {"1"}});
  add({.name = "new-forest-tutorial", .world = "forest", .level = 1, .difficulty = 0, .tutorials = {"1"}});
  add({.name = "new-forest-tutorial-2", .world = "forest", .level = 2, .difficulty = 0, .tutorials = {"3"}});
  add({.name = "new-forest-tutorial-3", .world = "forest", .level = 2, .difficulty = 0, .tutorials = {"7"}});
  add({.name = "test-3", .world = "forest", .level = 1, .difficulty = 0});

  std::vector<MansionSpec> mansions = {
      {"forest", "straw", {"straw-mansion", "cannons", "straw-objects"}, {1, 2}, false, true},
      {"forest", "stick", {"stick-mansion", "cannons", "straw-objects"}, {1, 2}},
      {"forest", "brick", {"cannons", "straw-objects", "brick-mansion"}, {1, 2}, false, false, true},
      {"cave", "straw", {"straw-mansion", "cannons", "straw-objects"}, {1, 2}},
      {"cave", "stick", {"cannons", "straw-objects", "stick-mansion"}, {1, 3, 7}},
      {"cave", "brick", {"cannons", "straw-objects", "brick-mansion"}, {1, 2}},
      {"city", "straw", {"straw-mansion", "cannons", "straw-objects"}, {1, 2}, true, true},
      {"city", "stick", {"cannons", "stick-mansion", "straw-objects"}, {1, 2}, true},
      {"city", "brick", {"cannons", "brick-mansion", "straw-objects"}, {1, 2}},
      {"moon", "straw", {"straw-mansion", "cannons", "straw-objects"}, {1, 2}, true, false, false, false, "7"},
      {"moon", "stick", {"stick-mansion", "cannons", "straw-objects"}, {1, 2}, true, false, false, true},
      {"moon", "brick", {"cannons", "brick-mansion", "straw-objects"}, {1, 2}, true},
  };

  int written = 0;
  for (const auto& s : small) {
    if (!only.empty() && !only.count(s.name)) continue;
    write(root + "/levels/small/" + s.name + ".tmx", (forestDesigned(s) ? forestMap(s) : smallMap(s)).text());
    ++written;
  }
  for (const auto& m : mansions) {
    std::string name = m.world + "-mansion-" + m.mat;
    if (!only.empty() && !only.count(name)) continue;
    write(root + "/levels/big/" + name + ".tmx", mansionMap(m).text());
    ++written;
  }
  for (const char* t : {"cave_terrain_tileset", "city_terrain", "forest_terrain_tileset"})
    write(root + "/levels/tilesets/" + t + ".tsx", tmxw::tsxText(terrainSet(t, 1, false)));
  std::printf("generate-levels: %d maps written\n", written);
  return 0;
}
