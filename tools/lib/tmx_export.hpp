#pragma once
// The map export of the content build: a map saved by the Tiled editor as a .tmx file (XML, tile
// layers in CSV) becomes the Lua form that the game's map loader reads, a chunk that returns the
// map table (format "1.1", tile layers as flat lists of cell values).
//
// Map sources live under levels/, one folder per kind of map; each exports to the folder of the
// same role under resources/build/tilemap-lua-files/ (small -> levels-small, big -> levels-big,
// any other folder keeps its name, so levels/worlds/ goes to worlds/).
//
// What Tiled can save but the game cannot read is refused with the file, the layer or tileset,
// and what to change in the editor: another layer encoding than CSV, an infinite map, a tileset
// kept in its own file that a layer uses, a tileset without one image, a rotated tile, a map that
// is not orthogonal.
#include <stdexcept>
#include <string>

namespace tmx {

struct ExportError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The Lua export of the map file at path. Image paths are written relative to root (the folder
// the game runs in), as "resources/<file>". Throws ExportError naming path.
std::string exportMap(const std::string& path, const std::string& root);

// The exported file's path (relative to root) for a source path relative to root, such as
// "levels/small/moon-1.tmx" -> "resources/build/tilemap-lua-files/levels-small/moon-1.lua".
// A path outside levels/<folder>/ throws ExportError.
std::string exportPathFor(const std::string& sourcePath);

}  // namespace tmx
