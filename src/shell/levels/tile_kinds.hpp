#pragma once
// The tile kinds of level maps: the marker tiles of each marker tileset (the tile id, at the
// tileset's cell size, whose `type` names the kind; the top-left tile of the kind's picture) and
// the gameplay scene's `tileRigTable` from kind to the rig it builds and that rig's footprint in
// world units. The marker art and the maps' tileset entries are drawn from these tables.
#include <optional>
#include <span>
#include <string_view>

namespace game::levels {

struct MarkerTile {
  std::string_view tileset;  // the tileset's name in the maps
  int tileSize;              // 16 in small maps, 64 in mansion maps
  int id;                    // tile id within the tileset (0 at the top left, row by row)
  std::string_view kind;
};

struct TileRigRow {
  std::string_view kind;
  std::string_view rig;  // the rig's registered name
  double width, height;  // the footprint, world units
};

// The marker tilesets' images; a tileset on one of these is never drawn in the passes that list it.
inline constexpr std::string_view kCannonsImage = "resources/cannons.png";
inline constexpr std::string_view kCollisionImage = "resources/collision.png";
inline constexpr std::string_view kObjectsImage = "resources/objects.png";
inline constexpr std::string_view kObjects2Image = "resources/objects2.png";
inline constexpr std::string_view kStrawObjectsImage = "resources/straw-objects.png";

// The ignore list of a small level's own map, and of a background map (so of a big level's map).
std::span<const std::string_view> levelMapIgnoredImages();
std::span<const std::string_view> backgroundMapIgnoredImages();

std::span<const MarkerTile> markerTiles();
std::span<const TileRigRow> tileRigTable();
// The row of a kind; nullptr when the table has none.
const TileRigRow* findTileRig(std::string_view kind);

}  // namespace game::levels
