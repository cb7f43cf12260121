#pragma once
// A level map as the level reads it: the level frame that takes map points to world points, the
// map objects as typed records, the marked cells with their kinds, and the two passes' plans
// (where each anchor, boundary, polygon and gem of the object pass goes; where each marked
// cell's rig stands). Nothing here builds a rig: the gameplay scene does, from these.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/transform.hpp"
#include "lua/value.hpp"
#include "shell/levels/tile_kinds.hpp"

namespace game::tiled {
struct LoadedMap;
struct PropertyTile;
}  // namespace game::tiled

namespace game::levels {

// Map points (pixels from the top-left corner, y down) to world points (y up).
struct LevelFrame {
  int heightCells = 0;  // the map's height in cells
  double cell = 16;     // tile height (equal to the width in level maps)
  double k = 112;       // 112 small levels, 80 big levels
  double screenUnitsY = 640;
  double targetHeight = 640;

  // World y of a height v measured upwards from the map's bottom edge.
  double worldY(double v) const;
  // The world point of a map point: one cell lower than its place in the map picture.
  eng::Vec2 levelPoint(double px, double py) const;
  double mapHeightPixels() const { return heightCells * cell; }
};

struct MapObject {
  std::string name, type;
  double x = 0, y = 0, width = 0, height = 0;
  bool isPolygon = false;
  std::vector<eng::Vec2> polygon;  // relative to (x, y), y down
  std::map<std::string, std::string> properties;
  lua::Value record;  // the map's own record, as read
  int index = 0;      // place in the object list, from 1 (for messages)

  bool has(const std::string& key) const { return properties.count(key) != 0; }
  // The number in a property; none when absent. A value that is no number reads as none, with a
  // warning in the log naming the map, the object and the property.
  std::optional<double> number(const std::string& key, const std::string& mapPath) const;
  // The centre of the object's rectangle in world units.
  eng::Vec2 centre(const LevelFrame& f) const;
};

// Reads the loader's object records. A record without x or y raises naming the map and the object.
std::vector<MapObject> readMapObjects(const std::vector<lua::Value>& records, const std::string& mapPath);

// The object pass.
struct AnchorPlan {
  int id;
  eng::Vec2 centre;
  double halfWidth, halfHeight;
};
struct BoxPlan {
  double left, bottom, right, top;
  bool ceiling;
};
struct PolygonPlan {
  std::vector<double> points;  // flat, counter-clockwise in world units as the first corner turns
  bool ceiling;
};
struct GemPlan {
  std::string rig;
  eng::Vec2 centre;
};
struct ObjectPassPlan {
  std::vector<AnchorPlan> anchors;  // in map order; a later anchor of one id replaces an earlier
  std::vector<BoxPlan> boxes;
  std::vector<PolygonPlan> polygons;
  std::vector<GemPlan> gems;
};
ObjectPassPlan planObjectPass(const std::vector<MapObject>& objects, const LevelFrame& frame,
                              const std::string& mapPath);
// The polygon of a "collision-poly" object: points in world units, reversed when the first corner
// turns clockwise as drawn (y down).
std::vector<double> polygonPoints(const MapObject& o, const LevelFrame& frame);

// One marked cell, as the tile pass takes it.
struct TilePlan {
  std::string kind;
  bool typed = true;                // false: the tile's properties hold no `type`
  const TileRigRow* row = nullptr;  // none: the warning, nothing built
  int column = 0, rowFromTop = 0;
  eng::Vec2 centre;  // of the row's footprint
};
// The marked cells of the loader's property tiles, in the loader's order. A tile whose properties
// have no `type` has no row.
std::vector<TilePlan> planTilePass(const std::vector<tiled::PropertyTile>& tiles, const LevelFrame& frame);

// Takes (removes and returns) the first object whose top-left corner lies exactly on the cell's.
std::optional<MapObject> takeObjectAt(std::vector<MapObject>& objects, int column, int rowFromTop, double tileWidth,
                                      double tileHeight);

// The level's extent: W, H and the camera frame's top and bottom.
struct LevelBounds {
  double width = 0, height = 0, top = 0, lower = 0;
};
LevelBounds levelBounds(bool big, double mapWidthPixels, double mapHeightPixels, double backgroundYOffset);

}  // namespace game::levels
