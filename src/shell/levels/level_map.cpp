/*
 * Turns a level map's raw object records and marked tiles into plain plans in world units for a
 * scene to build from. readMapObjects checks the records and fills typed objects, which
 * planObjectPass sorts into anchors, boxes, polygons and gems, while planTilePass looks up a rig
 * row for each marked tile. Both passes place things through LevelFrame, so an object and a tile
 * on one cell line up. Bad required data throws a LevelFileError naming the map; an unreadable
 * property is logged and a tile without a rig stays in the plan.
 */
#include "shell/levels/level_map.hpp"

#include <cmath>
#include <cstdlib>

#include "code/res/tiled.hpp"
#include "engine/log.hpp"
#include "shell/levels/level_definition.hpp"
#include "shell/levels/level_texts.hpp"

namespace game::levels {
namespace {

[[noreturn]] void fail(const std::string& m) { throw LevelFileError(m); }

std::string objectName(const MapObject& o) {
  return "object " + std::to_string(o.index) + (o.type.empty() ? std::string() : " (" + texts::quoted(o.type) + ")");
}

// An optional key may be absent and then gives 0, but one that holds something other than a number
// raises just as a required one does.
double field(const lua::Value& r, const char* key, bool required, const std::string& map, int index) {
  const lua::Value& v = r.field(key);
  if (v.isNumber()) return v.asNumber();
  if (required || !v.isNil())
    fail(texts::inFile(map, "object " + std::to_string(index) + ": '" + key + "' must be a number"));
  return 0;
}

}  // namespace

// On a screen taller than the target the extra half is added back, so the map's bottom stays put:
// with k 112 and target 640, v = 0 gives -208 at 640 units and also at 700 (-350 + 112 + 30). A
// shorter screen gets no such correction: 600 gives -188.
double LevelFrame::worldY(double v) const {
  double y = v - screenUnitsY / 2 + k;
  if (screenUnitsY > targetHeight) y += (screenUnitsY - targetHeight) / 2;
  return y;
}

// Flips y: with 40 cells of 16, py = 0 becomes the height 624, the bottom edge of the top row,
// which worldY takes to 416 at the default frame.
eng::Vec2 LevelFrame::levelPoint(double px, double py) const { return {px, worldY((heightCells - 1) * cell - py)}; }

std::optional<double> MapObject::number(const std::string& key, const std::string& mapPath) const {
  auto it = properties.find(key);
  if (it == properties.end()) return std::nullopt;
  const char* s = it->second.c_str();
  char* end = nullptr;
  // strtod stops at the first character it cannot use, so `end` shows whether the whole text was
  // taken: "12 " passes once the blanks are skipped, "12px" does not.
  const double d = std::strtod(s, &end);
  while (end && *end == ' ') ++end;
  // Properties are texts converted to numbers: one that is no number reads as no value (the
  // setting keeps its default), with a warning that names it.
  if (end == s || (end && *end != '\0') || !std::isfinite(d)) {
    eng::logLine("WARNING: " + texts::inFile(mapPath, objectName(*this) + ": property '" + key +
                                                          "' is not a number: " + texts::quoted(it->second)));
    return std::nullopt;
  }
  return d;
}

eng::Vec2 MapObject::centre(const LevelFrame& f) const {
  const eng::Vec2 corner = f.levelPoint(x, y);
  // The corner is the top left and world y grows upwards, hence plus half the width but minus half
  // the height.
  return {corner.x + width / 2, corner.y - height / 2};
}

std::vector<MapObject> readMapObjects(const std::vector<lua::Value>& records, const std::string& mapPath) {
  std::vector<MapObject> out;
  int index = 0;
  for (const lua::Value& r : records) {
    ++index;
    MapObject o;
    o.index = index;
    o.record = r;
    if (r.field("type").isString()) o.type = r.field("type").asString();
    if (r.field("name").isString()) o.name = r.field("name").asString();
    o.x = field(r, "x", true, mapPath, index);
    o.y = field(r, "y", true, mapPath, index);
    o.width = field(r, "width", false, mapPath, index);
    o.height = field(r, "height", false, mapPath, index);
    if (const lua::Value& p = r.field("polygon"); p.isTable()) {
      o.isPolygon = true;
      for (const lua::Value& pt : p.asTable().array) {
        // The outline ends at the first nil; points after a hole are not read.
        if (pt.isNil()) break;
        if (!pt.field("x").isNumber() || !pt.field("y").isNumber())
          fail(texts::inFile(mapPath, objectName(o) + ": polygon points need numbers 'x' and 'y'"));
        o.polygon.push_back({pt.field("x").asNumber(), pt.field("y").asNumber()});
      }
    }
    if (const lua::Value& props = r.field("properties"); props.isTable())
      for (const auto& [key, v] : props.asTable().hash) {
        if (!std::holds_alternative<std::string>(key)) continue;
        const auto& name = std::get<std::string>(key);
        // Numbers become text with six decimals (3 is kept as "3.000000"), which number() reads
        // back; booleans and tables are dropped.
        if (v.isString())
          o.properties[name] = v.asString();
        else if (v.isNumber())
          o.properties[name] = std::to_string(v.asNumber());
      }
    out.push_back(std::move(o));
  }
  return out;
}

std::vector<double> polygonPoints(const MapObject& o, const LevelFrame& frame) {
  const auto& p = o.polygon;
  bool reverse = false;
  if (p.size() >= 3) {
    // With y down, a positive cross product is a clockwise turn: (0,0), (10,0), (10,10) gives 100,
    // so the points are reversed. Only the first three points decide; a straight first corner
    // gives 0 and keeps the order.
    const double cross = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x);
    reverse = cross > 0;
  }
  std::vector<double> flat;
  auto add = [&](const eng::Vec2& q) {
    const eng::Vec2 w = frame.levelPoint(o.x + q.x, o.y + q.y);
    flat.push_back(w.x);
    flat.push_back(w.y);
  };
  if (reverse)
    for (auto it = p.rbegin(); it != p.rend(); ++it) add(*it);
  else
    for (const auto& q : p) add(q);
  return flat;
}

ObjectPassPlan planObjectPass(const std::vector<MapObject>& objects, const LevelFrame& frame,
                              const std::string& mapPath) {
  ObjectPassPlan plan;
  for (const MapObject& o : objects) {
    const eng::Vec2 c = o.centre(frame);
    if (o.type == "anchor") {
      const auto id = o.number("id", mapPath);
      if (!id) fail(texts::inFile(mapPath, objectName(o) + ": an anchor needs its 'id'"));
      // The fraction of an id is cut off. Repeated ids are all kept here, in map order.
      plan.anchors.push_back({static_cast<int>(*id), c, o.width / 2, o.height / 2});
    } else if (o.type == "collision" || o.type == "collision-ceiling") {
      plan.boxes.push_back({c.x - o.width / 2, c.y - o.height / 2, c.x + o.width / 2, c.y + o.height / 2,
                            o.type == "collision-ceiling"});
    } else if (o.type == "collision-poly" || o.type == "collision-poly-ceiling") {
      if (!o.isPolygon) fail(texts::inFile(mapPath, objectName(o) + ": a polygon object needs its 'polygon'"));
      plan.polygons.push_back({polygonPoints(o, frame), o.type == "collision-poly-ceiling"});
    } else if (o.type == "gem-small" || o.type == "gem-med" || o.type == "gem-large" || o.type == "gem-jumbo") {
      plan.gems.push_back({"gameplay-" + o.type, c});
    }
  }
  return plan;
}

std::vector<TilePlan> planTilePass(const std::vector<tiled::PropertyTile>& tiles, const LevelFrame& frame) {
  std::vector<TilePlan> out;
  for (const auto& t : tiles) {
    const lua::Value& type = t.properties.field("type");
    const int column = static_cast<int>(std::floor(t.x / frame.cell));
    // Tile y is measured upwards from the map's bottom, so rows are flipped: in a 40-row map of
    // cell 16, y = 0 is row 39 and y = 624 is row 0.
    const int rowFromTop = frame.heightCells - static_cast<int>(std::floor(t.y / frame.cell)) - 1;
    TilePlan p;
    // A tile without a type finds no rig: the scene warns and skips it.
    p.typed = type.isString();
    if (p.typed) p.kind = type.asString();
    p.row = p.typed ? findTileRig(p.kind) : nullptr;
    p.column = column;
    p.rowFromTop = rowFromTop;
    // The footprint hangs down and to the right from the tile's point. Without a row there is no
    // size to centre, so the centre keeps its default.
    if (p.row) p.centre = {t.x + p.row->width / 2, frame.worldY(t.y) - p.row->height / 2};
    out.push_back(std::move(p));
  }
  return out;
}

std::optional<MapObject> takeObjectAt(std::vector<MapObject>& objects, int column, int rowFromTop, double tw,
                                      double th) {
  // The comparison is exact: at width 16, x = 48 matches column 3, but x = 50 gives 3.125 and
  // matches none. A second object on the same cell stays in the list for a later call.
  for (auto it = objects.begin(); it != objects.end(); ++it)
    if (it->x / tw == column && it->y / th == rowFromTop) {
      MapObject o = std::move(*it);
      objects.erase(it);
      return o;
    }
  return std::nullopt;
}

LevelBounds levelBounds(bool big, double w, double h, double yOffset) {
  LevelBounds b;
  b.width = w;
  b.height = h;
  b.top = yOffset + h;
  // Only a big level's lower edge follows the background offset; a small one's is fixed, though
  // its top still moves with the offset.
  b.lower = big ? yOffset : -292;
  return b;
}

}  // namespace game::levels
