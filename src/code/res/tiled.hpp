#pragma once
// `tiled`: reads a map exported by the Tiled editor in its Lua export format (0.71: the chunk sets
// `map`; 0.8: it returns the map), in an empty environment of its own.
//
// It splits every visible tile layer per tileset (one grid per tileset the layer uses), with rows
// counted from the bottom (row 1 is the map's bottom row) and the flip flags decoded; gathers the
// objects of the visible object layers in file order; and lists every placed tile whose tileset
// gives it properties, at its corner nearest the map's origin with y growing upward.
//
// Cell values: bit 31 (0x80000000) flips horizontally, bit 30 (0x40000000) vertically, bit 29
// (0x20000000) is Tiled's rotation, which the game does not draw (stripped, with one warning per
// layer); the rest is the global tile id. Both export versions are decoded on the value taken
// modulo 2^32, so the signed numbers of 0.71 files and the unsigned ones of 0.8 files give the
// same cells.
//
// Maps as Tiled writes them: tile layers inside group layers are read in the group's place, a
// tile's Tiled type or class is its `type` property when its properties name none, and what the
// loader cannot read (a tileset kept in its own file, base64 or compressed layers, infinite maps)
// raises an error saying how to export the map instead. Every number that sizes or indexes
// something is checked where it enters, with an error naming the file and the field.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lua/value.hpp"

namespace lua {
class Runtime;
}

namespace game::tiled {

struct DecodedCell {
  std::uint32_t id = 0;
  bool flipX = false, flipY = false;
  bool rotated = false;  // Tiled's anti-diagonal flip
};
DecodedCell decodeCell(double value);

struct TilesetRange {
  std::uint32_t firstIndex = 0;
  std::optional<std::uint32_t> lastIndex;              // none for the last tileset
  lua::Value source;                                   // the Tileset record
  std::map<std::uint32_t, lua::Value> tileProperties;  // global id -> the tile's properties
  // How the tileset's image is cut (a tileset with one image): tile k (from 0) of the tileset sits
  // in column k % columns, row k / columns, after the margin, with spacing between tiles.
  int columns = 0, rows = 0, spacing = 0, margin = 0;
  std::uint32_t tileCount = 0;
  bool contains(std::uint32_t id) const { return id >= firstIndex && (!lastIndex || id <= *lastIndex); }
};

// One layer's cells of one tileset. Rows are indexed from 0 for row 1 (the bottom row); a cell of
// another tileset (or an empty one) holds 0 and no flags.
struct TilesetGrid {
  std::shared_ptr<const TilesetRange> tileset;
  std::vector<std::vector<std::uint32_t>> data;
  std::vector<std::vector<bool>> xFlipData, yFlipData;
};

struct MapLayer {
  std::string name;
  double opacity = 1;
  lua::Value properties;
  // One grid per tileset with at least one cell in the layer, in the order of the tilesets.
  std::vector<TilesetGrid> data;
};

struct PropertyTile {
  lua::Value map;
  double x = 0, y = 0;
  lua::Value properties;
};

struct LoadedMap {
  lua::Value map;  // the map record, as read
  std::vector<std::shared_ptr<const TilesetRange>> tilesets;
  std::vector<MapLayer> layers;
  std::vector<lua::Value> objects;  // MapObject records, unchanged
  std::vector<PropertyTile> propertyTiles;
  bool returned = false;  // the file returned its map (0.8); false: it set `map` (0.71)

  int width() const { return static_cast<int>(map.field("width").asNumber()); }
  int height() const { return static_cast<int>(map.field("height").asNumber()); }
  double tileWidth() const { return map.field("tilewidth").asNumber(); }
  double tileHeight() const { return map.field("tileheight").asNumber(); }
};

// Reads the map file. A missing or malformed file raises the chunk loader's error; a tile id that
// no tileset covers raises "could not find tileset for tileId <id>".
LoadedMap loadFile(lua::Runtime& rt, const std::string& path);
LoadedMap loadFile(const std::string& path);  // with the running game's interpreter

// The export version of the last file read (0.71 or 0.8); no value before the first.
std::optional<double> lastVersion();

}  // namespace game::tiled
