#pragma once
// The layouts of the drawn tilesets of the level maps, which the art tool draws and the level
// generator paints with: the three terrain tilesets of small maps (16-pixel tiles, one layout) and
// the three mansion tilesets (64-pixel tiles, one layout). The marker tilesets follow the game's
// tile-kind catalogue (src/shell/levels/tile_kinds.hpp).

#include <map>
#include <optional>
#include <string>

namespace levelart {

// The bodies that the rigs of the kinds the generator builds with give their objects (world units,
// centred where the tile pass builds the rig): what houses are stacked from. A kind's box in the
// tile-kind catalogue may differ from its body; the body decides what rests on what.
struct BodySize {
  double w, h;
};

inline const std::map<std::string, BodySize>& bodies() {
  static const std::map<std::string, BodySize> table = {
      {"brick", {64, 64}}, {"cinderblock", {64, 112}}, {"hay", {64, 96}}, {"hay2", {96, 64}},
      {"straw-small", {64, 64}}, {"straw-med", {128, 64}}, {"straw-big", {128, 128}}, {"straw-huge", {208, 136}},
      {"vertical-short-plank", {33, 192}}, {"vertical-long-plank", {33, 384}},
      {"horizontal-short-plank", {192, 33}}, {"horizontal-long-plank", {384, 33}},
      {"vertical-short-beam", {32, 192}}, {"vertical-long-beam", {32, 384}},
      {"horizontal-short-beam", {192, 32}}, {"horizontal-long-beam", {384, 32}},
      {"crate-small", {64, 64}}, {"crate-frail", {64, 64}}, {"crate-grate", {64, 64}}, {"crate-big", {128, 128}},
      {"ice-small", {64, 64}}, {"ice-big", {128, 128}}, {"bigbrick", {128, 128}}, {"brick-big", {128, 128}},
      {"triangle-wood-iso", {192, 166}}, {"triangle-metal-iso", {168, 168}}, {"triangle-rubber-iso", {168, 168}},
      {"girder-horizontal-long", {384, 32}}, {"girder-horizontal-short", {192, 32}},
      {"girder-vertical-long", {32, 384}}, {"girder-vertical-short", {32, 192}},
      {"ice-sheet-horiz-long", {384, 32}}, {"ice-sheet-horiz-short", {192, 32}},
      {"ice-sheet-vert-long", {32, 384}}, {"ice-sheet-vert-short", {32, 192}}, {"barrel-tnt", {64, 64}},
      {"anvil", {195, 91}}, {"ball-iron", {128, 128}}, {"ball-rubber", {64, 64}}, {"trampoline", {320, 80}},
      {"propeller", {576, 64}}, {"propeller-steel", {576, 64}},
      {"pig", {64, 64}}, {"pig-armor", {72, 88}}, {"pig-shield", {64, 84}}, {"boar", {112, 112}},
      {"gem-small", {64, 64}}, {"gem-med", {64, 64}}, {"gem-large", {64, 64}}, {"gem-jumbo", {64, 64}},
      {"treasure", {64, 64}},
  };
  return table;
}

inline std::optional<BodySize> bodyOf(const std::string& kind) {
  auto it = bodies().find(kind);
  if (it == bodies().end()) return std::nullopt;
  return it->second;
}

// Drawn terrain of small maps (16-pixel tiles on a 512 x 512 sheet, 32 a row): tile numbers from 0.
namespace terrain {
inline constexpr int kSurface = 0;        // 8 variants: 0..7, the top row of the ground
inline constexpr int kSurfaceLeft = 8;    // the ground's left end, top row
inline constexpr int kSurfaceRight = 9;   // its right end
inline constexpr int kFill = 32;          // 8 variants: the row under the surface
inline constexpr int kFillLeft = 40;
inline constexpr int kFillRight = 41;
inline constexpr int kDeep = 64;          // 8 variants: everything further down
inline constexpr int kDeepLeft = 72;
inline constexpr int kDeepRight = 73;
inline constexpr int kDecor = 96;         // 8 small things that stand on the surface (drawn above it)
inline constexpr int kPlatformLeft = 128;  // a floating ledge, one cell high
inline constexpr int kPlatform = 129;
inline constexpr int kPlatformRight = 130;
inline constexpr int kVariants = 8;
}  // namespace terrain

// Drawn mansion art (64-pixel tiles on a 1024 x 1024 sheet, 16 a row): tile numbers from 0.
namespace mansion {
inline constexpr int kWall = 0;          // 4 variants of the back wall
inline constexpr int kWindowTop = 16;    // a window two tiles wide and two high: 16 17 / 32 33
inline constexpr int kWindowBottom = 32;
inline constexpr int kPanel = 48;        // 4 variants of a panelled middle wall
inline constexpr int kFloor = 64;        // 4 variants of floor boards / a stone ledge
inline constexpr int kPillarTop = 80;
inline constexpr int kPillar = 96;
inline constexpr int kPillarBottom = 112;
inline constexpr int kTreeTop = 81;      // a tree: its crown 81 over 97, its trunk 113 below
inline constexpr int kTrunk = 113;
inline constexpr int kFrameTop = 128;    // 4 variants of the foreground frame along the top
inline constexpr int kFrameSide = 144;   // the frame's sides: 144 left, 145 right
inline constexpr int kRoof = 160;        // 4 variants
inline constexpr int kVariants = 4;
}  // namespace mansion

}  // namespace levelart
