#pragma once
// Writing Tiled .tmx map sources (CSV tile layers, embedded tilesets with their marker tiles, or
// references to the terrain tilesets' .tsx files) for the level generator.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tmxw {

struct Tileset {
  std::string name;
  int firstgid = 1;
  std::string image;  // "resources/<file>.png"; empty with tsx
  int tileSize = 16, imageSize = 512;
  std::string tsx;                                 // a tileset kept in its own file: its path from the map
  std::vector<std::pair<int, std::string>> kinds;  // tile id -> type
  int tileCount() const { return (imageSize / tileSize) * (imageSize / tileSize); }
};

struct TileLayer {
  std::string name;
  bool visible = true;
  double opacity = 1;
  std::vector<std::uint32_t> cells;  // width x height, row by row from the top
};

struct Object {
  std::string name, type;
  double x = 0, y = 0, width = 0, height = 0;
  std::vector<std::pair<double, double>> polygon;
  std::vector<std::pair<std::string, std::string>> properties;
};

struct ObjectGroup {
  std::string name;
  std::vector<Object> objects;
};

struct Map {
  int width = 0, height = 0, tileSize = 16;
  std::vector<Tileset> tilesets;
  std::vector<TileLayer> layers;  // tile layers first, in order
  ObjectGroup objects;            // the one object group, last

  // The .tmx text; images are written relative to a map two folders below the root.
  std::string text() const;
};

// A .tsx file for a tileset kept in its own file (image written relative to levels/tilesets/).
std::string tsxText(const Tileset& t);

}  // namespace tmxw
