#pragma once
// The layouts of the drawn tilesets of the level maps, which the art tool draws and the level
// generator paints with: the three terrain tilesets of small maps (16-pixel tiles, one layout) and
// the three mansion tilesets (64-pixel tiles, one layout). The marker tilesets follow the game's
// tile-kind catalogue (src/shell/levels/tile_kinds.hpp).

#include <map>
#include <optional>
#include <string>

#include "shell/levels/tile_kinds.hpp"

namespace levelart {

// The bodies that the rigs of the kinds give their objects (world units, centred where the tile
// pass builds the rig): what the generator stacks houses from and what the checker and the map
// preview test for overlaps. A kind's body is its box in the tile-kind catalogue.
struct BodySize {
  double w, h;
};

// Whether a kind's rig builds a body that stands among the others: not the cannons, the moving
// platforms, the bodiless solid pictures, the collision tiles (terrain) or the secret star.
inline bool hasBody(const std::string& kind) {
  for (const char* w : {"cannon", "movingplatform", "solid", "collision"})
    if (kind.find(w) != std::string::npos) return false;
  return kind != "secret";
}

inline std::optional<BodySize> bodyOf(const std::string& kind) {
  if (!hasBody(kind)) return std::nullopt;
  const auto* row = game::levels::findTileRig(kind);
  if (!row) return std::nullopt;
  return BodySize{row->width, row->height};
}

// Drawn terrain of small maps (16-pixel tiles on a 512 x 512 sheet, 32 a row): tile numbers from 0.
namespace terrain {
inline constexpr int kSurface = 0;       // 8 variants: 0..7, the top row of the ground
inline constexpr int kSurfaceLeft = 8;   // the ground's left end, top row
inline constexpr int kSurfaceRight = 9;  // its right end
inline constexpr int kFill = 32;         // 8 variants: the row under the surface
inline constexpr int kFillLeft = 40;
inline constexpr int kFillRight = 41;
inline constexpr int kDeep = 64;  // 8 variants: everything further down
inline constexpr int kDeepLeft = 72;
inline constexpr int kDeepRight = 73;
inline constexpr int kDecor = 96;          // 8 small things that stand on the surface (drawn above it)
inline constexpr int kPlatformLeft = 128;  // a floating ledge, one cell high
inline constexpr int kPlatform = 129;
inline constexpr int kPlatformRight = 130;
inline constexpr int kVariants = 8;
}  // namespace terrain

// Drawn mansion art (64-pixel tiles on a 1024 x 1024 sheet, 16 a row): tile numbers from 0.
namespace mansion {
inline constexpr int kWall = 0;        // 4 variants of the back wall
inline constexpr int kWindowTop = 16;  // a window two tiles wide and two high: 16 17 / 32 33
inline constexpr int kWindowBottom = 32;
inline constexpr int kPanel = 48;  // 4 variants of a panelled middle wall
inline constexpr int kFloor = 64;  // 4 variants of floor boards / a stone ledge
inline constexpr int kPillarTop = 80;
inline constexpr int kPillar = 96;
inline constexpr int kPillarBottom = 112;
inline constexpr int kTreeTop = 81;  // a tree: its crown 81 over 97, its trunk 113 below
inline constexpr int kTrunk = 113;
inline constexpr int kFrameTop = 128;   // 4 variants of the foreground frame along the top
inline constexpr int kFrameSide = 144;  // the frame's sides: 144 left, 145 right
inline constexpr int kRoof = 160;       // 4 variants
inline constexpr int kVariants = 4;
}  // namespace mansion

}  // namespace levelart
