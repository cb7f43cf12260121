#pragma once
// The exact texts of the resource registry, the deck and flipbook loaders, the tile-map loader and
// the map element: log lines and error messages, shared by the code and its tests.
#include <string>
#include <string_view>

namespace game::resource::texts {

inline std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Resource log lines ("res:" channel).
inline std::string usingCached(std::string_view key) { return "using cached " + quoted(key); }
inline std::string usingNew(std::string_view key) { return "using new " + quoted(key); }
inline constexpr std::string_view kCollectingGarbage = "collecting garbage";

// Registry errors.
inline std::string cannotFindResource(std::string_view key) { return "cannot find resource " + quoted(key); }
inline constexpr std::string_view kNilResource = "resource function returned a nil value";
inline std::string invalidInsert(std::string_view typeName) {
  return "invalid attempt to insert a '" + std::string(typeName) + "' (instead of a function or table) into resources";
}

// Printed when a font file gives no font.
inline std::string missingSerializedFont(std::string_view name) {
  return "ERROR: unable to find serialized font \"" + std::string(name) + ".lua\"; try building";
}

// Flipbook player.
inline constexpr std::string_view kDifferentFps =
    "file \"segment.filename\" has a different fps value than the other files";
// The message above, followed by the path of the offending file.
inline std::string differentFps(std::string_view path) { return std::string(kDifferentFps) + ": " + std::string(path); }

// Tile-map loader.
inline std::string noTilesetForTile(unsigned long long id) {
  return "could not find tileset for tileId " + std::to_string(id);
}

// Maps as the loader cannot read them, each with what to do.
inline std::string tilesetByReference(std::string_view map, std::string_view tileset) {
  return std::string(map) + ": tileset " + quoted(tileset) +
         " is stored in a file of its own; embed it in the map (Tiled: Embed Tileset) and export again";
}
inline std::string layerEncoding(std::string_view where, std::string_view encoding) {
  return std::string(where) + " is stored as " + quoted(encoding) +
         "; export the map with the Lua tile-layer format (Tile Layer Format: CSV or XML) and a fixed size";
}
inline std::string infiniteMap(std::string_view where) {
  return std::string(where) +
         " is infinite (stored in chunks); export the map with the Lua tile-layer format and a fixed size (untick "
         "Infinite)";
}
inline std::string imageCollection(std::string_view map, std::string_view tileset) {
  return std::string(map) + ": tileset " + quoted(tileset) +
         " is a collection of images, which cannot be drawn as tiles; use a tileset made from one image";
}
inline std::string rotatedTiles(std::string_view where, int column, int row) {
  return "WARNING: " + std::string(where) + " has rotated tiles (the first at column " + std::to_string(column) +
         ", row " + std::to_string(row) + " from the top); the game draws them unrotated";
}

// Map element: a tileset exported by reference.
inline const std::string kDashes(64, '-');
inline std::string tsxWarning(std::string_view tilesetName) {
  return "WARNING: it looks like the tileset \"" + std::string(tilesetName) +
         "\" was not imported in Tiled before you exported to Lua. That's probably what is causing the following "
         "error.";
}

// Clean-up log texts of the kinds made here.
inline constexpr std::string_view kCleanUpGfxQuadListDeck = "cleanUp gfxQuadListDeck";
inline constexpr std::string_view kCleanUpGfxQuad = "cleanUp gfxQuad";
inline constexpr std::string_view kCleanUpDeckRemapper = "cleanUp deckRemapper";
inline constexpr std::string_view kCleanUpTiledMap = "cleanUp tiledMap";
inline constexpr std::string_view kCleanUpSpriteFromTexture = "\tcleanUp makeSpriteFromTexture";
inline constexpr std::string_view kCleanUpFlashAnim = "\tcleanUp decorateAsFlashAnim";

}  // namespace game::resource::texts
