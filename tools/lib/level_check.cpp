/*
 * Loads level definitions and their maps through one Lua runtime and gathers what is wrong with
 * them in a report, going on after a fault so that one run shows as much as it can. A definition
 * leads to its map, which is inspected once per path; the facts kept from it are then compared
 * with the anchors, cannons and background layers the definition names. Within a map the order
 * matters: the tileset ranges must be known before the tile layers are read, and the marked cells
 * take their settings from the list of objects, so that what is left over at the end can be
 * reported.
 */
#include "level_check.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "code/res/tiled.hpp"
#include "level_tiles.hpp"
#include "lua/error.hpp"
#include "lua/runtime.hpp"
#include "rigs/level/cannon_aim.hpp"
#include "shell/constants/game_constants_lua.hpp"
#include "shell/levels/tile_kinds.hpp"
#include "tileset_rules.hpp"

namespace fs = std::filesystem;
using lua::Value;

namespace levelcheck {
namespace {

const std::set<std::string> kCheatModes = {"on", "mansion", "free", "special", "off"};
// Used in three places: these kinds take a settings object, accept the type pig-walking, and count
// towards the enemies a map must hold. A new enemy kind missing here would leave a map that holds
// only that kind reported as having no enemy.
const std::set<std::string> kEnemies = {"pig", "pig-armor", "pig-shield", "boar"};
// The kinds whose rigs take the settings of the object on their cell.
bool takesSettings(const std::string& kind) {
  // rfind with position 0 can match only at the start, so this is a prefix test: "cannon-"
  // followed by anything passes, plain "cannon" does not. A kind left out here never looks for an
  // object on its cell, and an annotating object lying there ends up reported as unclaimed.
  return kind.rfind("cannon-", 0) == 0 || kind == "movingcannon" || kind == "treasure" || kind == "propeller" ||
         kind == "propeller-steel" || kind.rfind("movingplatform", 0) == 0 || kEnemies.count(kind);
}
// Object types that mean something only together with a marked cell. One still unclaimed after the
// cell pass is a fault; other types, such as collision or anchor, may stand alone.
const std::set<std::string> kAnnotating = {"cannon",         "treasure",        "treasure-key", "propeller",
                                           "movingplatform", "movingplatform2", "movingcannon", "pig-walking"};
// Which annotating types a kind's rig offers what they call.
bool accepts(const std::string& kind, const std::string& type) {
  // Kind and type need not be spelled alike: a propeller-steel cell takes an object of type
  // "propeller", and both moving platform types fit any kind with that prefix. A moving cannon,
  // however, does not take a plain "cannon" object.
  if (type == "cannon") return kind.rfind("cannon-", 0) == 0;
  if (type == "movingcannon") return kind == "movingcannon";
  if (type == "treasure") return kind == "treasure";
  if (type == "propeller") return kind == "propeller" || kind == "propeller-steel";
  if (type == "movingplatform" || type == "movingplatform2") return kind.rfind("movingplatform", 0) == 0;
  if (type == "pig-walking") return kEnemies.count(kind) > 0;
  return false;
}
// Object properties that must hold a number wherever they appear. Text that reads wholly as a
// number passes, since the test goes through parse().
const std::set<std::string> kNumeric = {"id",       "uses",     "direction", "tutorial1", "tutorial2", "tutorial3",
                                        "speed",    "distance", "vectorX",   "vectorY",   "cannon-id", "keyID",
                                        "anything", "anygem",   "smallgem",  "medgem",    "largegem",  "anycoin",
                                        "coin10",   "coin20",   "coin50"};
// A small map must declare each of these by name, even when none of its cells draws from them.
const std::set<std::string> kSmallTilesets = {
    "cannons", "objects", "objects2", "cave_terrain_tileset", "city_terrain", "forest_terrain_tileset"};

// Reads a number, or text that is a number to its last character: "12" gives 12, "12px" gives
// nothing because strtod stops before the end. Empty text needs its own test, since there the end
// pointer already stands on the terminator. Text such as "inf" or "nan" is refused too.
std::optional<double> parse(const Value& v) {
  if (v.isNumber()) return v.asNumber();
  if (!v.isString()) return std::nullopt;
  const std::string& s = v.asString();
  char* end = nullptr;
  double d = std::strtod(s.c_str(), &end);
  if (s.empty() || *end != '\0' || !std::isfinite(d)) return std::nullopt;
  return d;
}

// Whole values print without decimals, so 16 reads "16" in a message, while 16.5 reads
// "16.500000".
std::string num(double v) {
  if (v == std::floor(v)) return std::to_string(static_cast<long long>(v));
  return std::to_string(v);
}

// What a map holds that its definition asks for.
struct MapFacts {
  // Stays false when the map could not be read; the definition check then stops before comparing,
  // so one broken map does not also yield a fault for each anchor and cannon named.
  bool loaded = false;
  // The whole parts of the ids found in the map, to be looked up by the preview group of a
  // definition.
  std::set<int> anchors, cannons;
  std::vector<std::string> drawnLayers;  // visible tile layers with a drawn tileset, in order
};

}  // namespace

// State shared by all the checks of one Checker. The paths handed around and reported are relative
// to the root; only file access goes through at().
struct Checker::Impl {
  std::string root;
  lua::Runtime rt;
  std::map<std::string, MapFacts> maps;  // each map checked once
  bool noBackgrounds = false;

  std::string at(const std::string& p) const { return root + "/" + p; }
  bool exists(const std::string& p) const { return fs::exists(at(p)); }
};

// The game's constants go into the runtime before any file runs in it, because definitions may
// refer to them. A missing backgrounds folder is a note, not a fault, and turns off the test for
// background files.
Checker::Checker(std::string root) : impl_(new Impl) {
  impl_->root = std::move(root);
  game::installGameConstants(impl_->rt);
  impl_->noBackgrounds = !fs::is_directory(impl_->at("game-backgrounds"));
  if (impl_->noBackgrounds)
    report_.notes.push_back("backgrounds not checked: there is no game-backgrounds/ folder yet");
}

// Impl is owned through a raw pointer and is a complete type only in this file, so the delete has
// to stand here.
Checker::~Checker() { delete impl_; }

namespace {

// Files each fault under the map's path. It holds references, so the path and the report must
// outlive it. An empty `where` means the map as a whole.
struct MapCheck {
  const std::string& file;
  Report& report;
  void fault(const std::string& where, const std::string& what) { report.faults.push_back({file, where, what}); }
};

// Faults do not stop the inspection; only a map that fails to load returns early, with `loaded`
// false and without being counted in the report.
MapFacts inspectMap(lua::Runtime& rt, const std::string& root, const std::string& path, Report& report) {
  MapFacts facts;
  MapCheck mc{path, report};
  game::tiled::LoadedMap m;
  try {
    m = game::tiled::loadFile(rt, root + "/" + path);
  } catch (const std::exception& e) {
    mc.fault("", std::string("does not load: ") + e.what());
    return facts;
  }
  facts.loaded = true;
  ++report.maps;
  // The folder alone decides which rules hold: 64-pixel cells and the background images to ignore
  // for a mansion map, 16-pixel cells and the level images otherwise.
  const bool big = path.find("/levels-big/") != std::string::npos;
  const int W = m.width(), H = m.height();
  // The one cell size used for both axes from here on; a map with a different tile height is
  // reported and then measured by its width.
  const double c = m.tileWidth();
  if (m.tileHeight() != c) mc.fault("", "tilewidth and tileheight differ");
  if (c != (big ? 64 : 16))
    mc.fault("", "cells are " + num(c) + " pixels; a " + std::string(big ? "mansion" : "small") + " map has " +
                     (big ? "64" : "16"));
  // Tilesets with these images are exempt from the drawing rules below, and a layer that uses
  // nothing else does not count as drawn.
  const auto ignored = big ? game::levels::backgroundMapIgnoredImages() : game::levels::levelMapIgnoredImages();
  auto isIgnored = [&](const std::string& image) {
    return std::find(ignored.begin(), ignored.end(), image) != ignored.end();
  };

  // Tilesets: ranges in order, each starting where the last one's tiles end; drawn ones aligned.
  std::set<std::string> names;
  double expectedNext = 1;                      // NaN: not known (after a reference of unknown size)
  // Gets one entry per tileset, before any `continue` below, so that an index into it is also an
  // index into m.tilesets.
  std::vector<std::pair<double, bool>> ranges;  // firstgid, kept in its own file
  for (const auto& ts : m.tilesets) {
    const Value& t = ts->source;
    std::string name = t.field("name").isString() ? t.field("name").asString() : "?";
    std::string where = "tileset \"" + name + "\"";
    names.insert(name);
    double first = t.field("firstgid").isNumber() ? t.field("firstgid").asNumber() : -1;
    // Any comparison with NaN by != is true, so the unknown case has to be ruled out first or each
    // tileset after an unsized reference would be reported.
    if (!std::isnan(expectedNext) && first != expectedNext)
      mc.fault(where, "firstgid " + num(first) + " where the ranges say " + num(expectedNext));
    bool apart = t.field("filename").isString();
    ranges.emplace_back(first, apart);
    if (apart) {
      // A reference to a terrain tileset holds its 1024 tiles.
      expectedNext = name.find("terrain") != std::string::npos ? first + 1024 : std::nan("");
      continue;
    }
    double tw = t.field("tilewidth").isNumber() ? t.field("tilewidth").asNumber() : 0;
    double iw = t.field("imagewidth").isNumber() ? t.field("imagewidth").asNumber() : 0;
    double ih = t.field("imageheight").isNumber() ? t.field("imageheight").asNumber() : 0;
    // The sizes are divisors below, so a tileset without them is left here and the start of the
    // next one becomes unknown.
    if (tw <= 0 || iw <= 0 || ih <= 0) {
      mc.fault(where, "has no tile or image size");
      expectedNext = std::nan("");
      continue;
    }
    // Tiles are counted as squares of the tile width. A 256 by 128 image of 16-pixel tiles holds
    // 16 * 8 = 128, so from firstgid 1 the next tileset must start at 129.
    double count = std::floor(iw / tw) * std::floor(ih / tw);
    expectedNext = first + count;
    std::string image = t.field("image").isString() ? t.field("image").asString() : "";
    if (!isIgnored(image)) {
      if (tw != c) mc.fault(where, "drawn with " + num(tw) + "-pixel tiles in a map of " + num(c) + "-pixel cells");
      // With 128 tiles, firstgid 129 passes, as 128 is a whole multiple; firstgid 101 leaves a
      // remainder of 100 and is reported.
      if (std::fmod(first - 1, count) != 0)
        mc.fault(where, "drawn from firstgid " + num(first) + ", which is not 1 plus a whole multiple of its " +
                            num(count) + " tiles");
      for (const std::string& fault :
           tilesetrules::faults(image, parse(t.field("spacing")).value_or(0), parse(t.field("margin")).value_or(0)))
        mc.fault(where, fault);
    }
  }
  if (!big)
    for (const auto& n : kSmallTilesets)
      if (!names.count(n)) mc.fault("", "declares no tileset \"" + n + "\"");

  // Tile layers: every visible cell's id in an embedded tileset; the drawn layers in order.
  const Value& layers = m.map.field("layers");
  if (layers.isTable())
    for (const auto& l : layers.asTable().array) {
      if (!l.field("type").isString() || l.field("type").asString() != "tilelayer") continue;
      // In Lua the number 0 counts as true, so a layer with visible = 0 has to be recognised as
      // hidden by a test of its own.
      bool visible =
          l.field("visible").truthy() && !(l.field("visible").isNumber() && l.field("visible").asNumber() == 0);
      if (!visible) continue;
      std::string lname = l.field("name").isString() ? l.field("name").asString() : "";
      std::string where = "layer \"" + lname + "\"";
      const Value& data = l.field("data");
      if (!data.isTable()) continue;
      // The map reader packs the numbers of a tile layer; a layer with other values comes as Values.
      const auto& table = data.asTable();
      const bool packed = !table.numbers.empty();
      const std::size_t count = packed ? table.numbers.size() : table.array.size();
      // A wrong count is reported, but the cells that are there are still read, since the loop
      // below runs over the actual count.
      if (count != static_cast<std::size_t>(W) * H)
        mc.fault(where, "holds " + std::to_string(count) + " cells, the map " + std::to_string(W * H));
      bool drawn = false;
      // Keeps one layer from repeating itself: it holds the firstgid of each external tileset
      // already named, and -1 once a rotated tile has been.
      std::set<double> reported;
      for (std::size_t k = 0; k < count; ++k) {
        if (!packed && !table.array[k].isNumber()) continue;
        double v = packed ? table.numbers[k] : table.array[k].asNumber();
        // The topmost flip flag makes an id negative when it was read as a signed 32-bit number.
        // Adding 2^32 restores it: -2147483647 becomes 2147483649, which is tile 1 with that flag.
        // It must come before the cast, as converting a negative double to an unsigned type is
        // undefined.
        if (v < 0) v += 4294967296.0;
        auto u = static_cast<std::uint32_t>(v);
        // Tiled marks a quarter turn with this diagonal flag. Mirrored tiles carry only the two
        // higher flags and are allowed.
        if (u & 0x20000000u) {
          if (reported.insert(-1).second)
            mc.fault(where,
                     "the tile at column " + std::to_string(k % W) + ", row " + std::to_string(k / W) + " is rotated");
          continue;
        }
        // Strips the two mirror flags; the diagonal one is known to be clear by now. What remains
        // is the tile's id, with 0 for an empty cell.
        std::uint32_t id = u & 0x3fffffffu;
        if (!id) continue;
        const std::pair<double, bool>* owner = nullptr;
        std::size_t ownerIndex = 0;
        // The owner is the tileset with the highest firstgid not above the id, whatever order they
        // stand in: with starts at 1 and 129, id 130 belongs to the second.
        for (std::size_t r = 0; r < ranges.size(); ++r)
          if (ranges[r].first <= id && (!owner || ranges[r].first > owner->first)) owner = &ranges[r], ownerIndex = r;
        if (!owner) continue;  // the loader's own error
        if (owner->second && reported.insert(owner->first).second)
          mc.fault(where, "draws tiles of tileset \"" + m.tilesets[ownerIndex]->source.field("name").asString() +
                              "\", which is kept in its own file");
        const Value& image = m.tilesets[ownerIndex]->source.field("image");
        // One tile from an embedded tileset whose image is not ignored is enough to make the layer
        // a drawn one, which a big level must then list among its background layers.
        if (!owner->second && image.isString() && !isIgnored(image.asString())) drawn = true;
      }
      if (drawn) facts.drawnLayers.push_back(lname);
    }

  // Objects: inside the map, on the grid, numbers that parse, polygons convex.
  const double mapW = W * c, mapH = H * c;
  // A working list from which the marked cells remove the objects they take. m.objects stays
  // whole, because the collision boxes are read from it at the end.
  std::vector<Value> objects = m.objects;
  for (std::size_t k = 0; k < objects.size(); ++k) {
    const Value& o = objects[k];
    std::string type = o.field("type").isString() ? o.field("type").asString() : "";
    // An object without an id is named by its place in the list, counted from 1.
    std::string where = "object " + (o.field("id").isNumber() ? num(o.field("id").asNumber()) : std::to_string(k + 1)) +
                        (type.empty() ? "" : " (" + type + ")");
    double x = parse(o.field("x")).value_or(0), y = parse(o.field("y")).value_or(0);
    double w = parse(o.field("width")).value_or(0), h = parse(o.field("height")).value_or(0);
    // Touching the right or bottom edge is allowed: in a map 160 pixels wide, x = 144 with width
    // 16 just fits. Missing numbers count as 0.
    if (x < 0 || y < 0 || x + w > mapW || y + h > mapH) mc.fault(where, "lies outside the map");
    // Only the corner must lie on the grid, not the size. In 16-pixel cells x = 24 leaves 8 and is
    // reported.
    if (std::fmod(x, c) != 0 || std::fmod(y, c) != 0) mc.fault(where, "is not on the cell grid");
    const Value& props = o.field("properties");
    if (props.isTable())
      for (const auto& [key, value] : props.asTable().hash) {
        if (!std::holds_alternative<std::string>(key)) continue;
        const std::string& name = std::get<std::string>(key);
        if (kNumeric.count(name) && !parse(value)) mc.fault(where, "property " + name + " is not a number");
      }
    if (type == "anchor") {
      // An object without properties is parsed as an empty value, which yields no number, and so
      // is reported like one whose id is missing.
      auto id = parse(props.isTable() ? props.field("id") : Value());
      if (!id)
        mc.fault(where, "has no id");
      else
        facts.anchors.insert(static_cast<int>(*id));
    }
    if (type == "collision-poly" || type == "collision-poly-ceiling") {
      const Value& poly = o.field("polygon");
      if (!poly.isTable()) {
        mc.fault(where, "has no polygon");
        continue;
      }
      const auto& pts = poly.asTable().array;
      if (pts.size() < 3 || pts.size() > 8)
        mc.fault(where, "has " + std::to_string(pts.size()) + " points; 3 to 8 make a shape");
      int sign = 0;
      bool convex = true;
      // Each point is taken with the two after it, wrapping round at the end, so that every corner
      // is tested. Fewer than three points have no corners, and the loop is skipped.
      for (std::size_t i = 0; i < pts.size() && pts.size() >= 3; ++i) {
        const Value &a = pts[i], &b = pts[(i + 1) % pts.size()], &cc = pts[(i + 2) % pts.size()];
        // The sign of the cross product tells which way the outline turns. For (0,0), (16,0),
        // (16,16) it is 16 * 16 - 0 * 16 = 256, one direction; a turn the other way gives a
        // negative value.
        double cross =
            (b.field("x").asNumber() - a.field("x").asNumber()) * (cc.field("y").asNumber() - a.field("y").asNumber()) -
            (b.field("y").asNumber() - a.field("y").asNumber()) * (cc.field("x").asNumber() - a.field("x").asNumber());
        int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
        // Two corners turning in opposite directions mean a dent. A zero, from points in a line or
        // repeated, is neither direction and is passed over.
        if (s && sign && s != sign) convex = false;
        if (s) sign = s;
        // Polygon points are relative to the object's position, so they are shifted by it before
        // being held against the map's bounds.
        double px = x + a.field("x").asNumber(), py = y + a.field("y").asNumber();
        if (px < 0 || py < 0 || px > mapW || py > mapH) mc.fault(where, "has a point outside the map");
      }
      // A sign still 0 means no corner turned at all: the points lie on one line and enclose
      // nothing.
      if (!convex || !sign) mc.fault(where, "is not a convex shape");
    }
  }

  // Marked cells, as the tile pass takes them: kinds with rigs, boxes inside the map, settings.
  int enemies = 0;
  struct Body {
    double x0, y0, x1, y1;  // map pixels, y downwards
    std::string where;
  };
  std::vector<Body> bodies;
  for (const auto& pt : m.propertyTiles) {
    // Property tiles measure y upwards from the bottom of the map, while rows count down from the
    // top. With 20 rows of 16 pixels, y = 40 is the third row from the bottom, so row 19 - 2 = 17.
    int col = static_cast<int>(pt.x / c), row = H - 1 - static_cast<int>(pt.y / c);
    std::string kind = pt.properties.field("type").isString() ? pt.properties.field("type").asString() : "";
    std::string where =
        "cell (" + std::to_string(col) + ", " + std::to_string(row) + ")" + (kind.empty() ? "" : " " + kind);
    if (kind.empty()) {
      mc.fault(where, "a tile with properties but no type");
      continue;
    }
    const auto* rig = game::levels::findTileRig(kind);
    if (!rig || rig->rig.empty()) {
      mc.fault(where, "kind \"" + kind + "\" has no rig: the cell places nothing");
      continue;
    }
    // The rig's box starts at the cell's top left corner and reaches right and down from there, so
    // a large rig can leave the map although its cell is inside.
    if (col * c + rig->width > mapW || row * c + rig->height > mapH) mc.fault(where, "its box reaches outside the map");
    // The body is centred in the rig's box. A 32 by 32 rig at column 2, row 3 of 16-pixel cells
    // has its centre at (48, 64), and a 20 by 20 body then covers 38 to 58 by 54 to 74. Kinds
    // without a body take no part in the overlap test.
    if (auto b = levelart::bodyOf(kind)) {
      const double cx = col * c + rig->width / 2, cy = row * c + rig->height / 2;
      bodies.push_back({cx - b->w / 2, cy - b->h / 2, cx + b->w / 2, cy + b->h / 2, where});
    }
    if (kEnemies.count(kind)) ++enemies;
    if (!takesSettings(kind)) continue;
    // The object must sit exactly on the cell's top left corner. One off the grid gives a fraction
    // and matches no cell, and one without coordinates gives a negative value that cannot match
    // either.
    auto it = std::find_if(objects.begin(), objects.end(), [&](const Value& o) {
      return parse(o.field("x")).value_or(-1) / c == col && parse(o.field("y")).value_or(-1) / c == row;
    });
    bool cannon = kind.rfind("cannon-", 0) == 0 || kind == "movingcannon";
    // Only a cannon must have an object, as its id comes from there; the other kinds may stand
    // without settings.
    if (it == objects.end()) {
      if (cannon) mc.fault(where, "a cannon without its cannon object: it has no id");
      continue;
    }
    // Copied before the erase, which would leave the iterator dangling. The object is removed even
    // when the kind cannot use it, so it is reported once here and not again among the leftovers.
    Value o = *it;
    objects.erase(it);
    std::string type = o.field("type").isString() ? o.field("type").asString() : "";
    if (!accepts(kind, type)) {
      mc.fault(where, "takes the object of type \"" + type + "\" on its corner, which it cannot use");
      continue;
    }
    const Value& props = o.field("properties");
    // The id is stored as "id" on a cannon object and as "cannon-id" on a moving cannon's; both
    // end up in the same set.
    if (type == "cannon" || type == "movingcannon") {
      auto id = parse(props.isTable() ? props.field(type == "cannon" ? "id" : "cannon-id") : Value());
      if (!id)
        mc.fault(where, "its cannon object has no id");
      else
        facts.cannons.insert(static_cast<int>(*id));
      // The game takes the whole part of uses and gives a cannon 5 for anything outside 1 to 5.
      if (auto uses = parse(props.isTable() ? props.field("uses") : Value()))
        if (const int gets = game::cannon::clampUses(static_cast<int>(*uses)); gets != *uses)
          mc.fault(where, "its cannon object asks for " + num(*uses) + " shots and gets " + std::to_string(gets) +
                              ": a cannon holds 1 to 5");
    }
    // Tests that the settings are present and numeric, not what they are: a speed or vector part
    // of 0 passes.
    if ((type == "propeller" && !(props.isTable() && parse(props.field("speed")))) ||
        ((type == "movingplatform" || type == "movingplatform2" || type == "movingcannon") &&
         !(props.isTable() && parse(props.field("distance")) && parse(props.field("vectorX")) &&
           parse(props.field("vectorY")))))
      mc.fault(where, "its " + type + " object lacks a setting it needs");
  }
  // Whatever the cells did not take. An annotating object ends here when it is off the corner of
  // its cell or when another object on the same corner was taken first.
  for (const auto& o : objects) {
    std::string type = o.field("type").isString() ? o.field("type").asString() : "";
    if (kAnnotating.count(type))
      mc.fault("object " + (o.field("id").isNumber() ? num(o.field("id").asNumber()) : "?") + " (" + type + ")",
               "lies on no marked cell that takes it");
  }
  // Bodies that start inside each other, or inside the ground, are pushed apart at the first step:
  // the level would not stand still before its first shot. Two units of overlap settle gently.
  auto overlap = [](const Body& a, double x0, double y0, double x1, double y1) {
    // The bodies must share more than 2 pixels on both axes. Spans of 0 to 32 and 30 to 62 share
    // exactly 2 and pass; starting at 29 they share 3. For boxes apart the difference is negative.
    return std::min(a.x1, x1) - std::max(a.x0, x0) > 2.0 && std::min(a.y1, y1) - std::max(a.y0, y0) > 2.0;
  };
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    // Starting at i + 1 compares each pair once, and the fault is filed under the cell that came
    // first.
    for (std::size_t j = i + 1; j < bodies.size(); ++j)
      if (overlap(bodies[i], bodies[j].x0, bodies[j].y0, bodies[j].x1, bodies[j].y1))
        mc.fault(bodies[i].where, "its body starts inside the body of " + bodies[j].where);
    for (const auto& o : m.objects)
      if (o.field("type").isString() && o.field("type").asString() == "collision" &&
          overlap(bodies[i], parse(o.field("x")).value_or(0), parse(o.field("y")).value_or(0),
                  parse(o.field("x")).value_or(0) + parse(o.field("width")).value_or(0),
                  parse(o.field("y")).value_or(0) + parse(o.field("height")).value_or(0)))
        mc.fault(bodies[i].where, "its body starts inside a collision box");
  }
  // Only ids read from objects that a cannon cell accepted are in this set, so a stray cannon
  // object with id 1 does not satisfy it.
  if (!facts.cannons.count(1)) mc.fault("", "no cannon with id 1");
  if (enemies == 0) mc.fault("", "no enemy: the level is won before its first shot");
  return facts;
}

}  // namespace

// A map that failed to load is remembered as well, so its faults appear once however many
// definitions name it.
void Checker::checkMap(const std::string& path) {
  if (impl_->maps.count(path)) return;
  impl_->maps[path] = inspectMap(impl_->rt, impl_->root, path, report_);
}

// Gives up only where nothing further can be judged: a file that does not run, no table, or an
// unknown level type. Other faults are collected and the remaining fields still checked.
void Checker::checkDefinition(const std::string& path) {
  auto fault = [&](const std::string& where, const std::string& what) {
    report_.faults.push_back({path, where, what});
  };
  lua::TableRef env = impl_->rt.newContentEnvironment();
  // Set before the file runs, so a definition that branches on it is checked on its false branch
  // only.
  env.set("LOW_END_DEVICE", Value(false));
  std::vector<Value> results;
  try {
    results = impl_->rt.runFile(impl_->at(path), env);
  } catch (const std::exception& e) {
    fault("", std::string("does not load: ") + e.what());
    return;
  }
  if (results.empty() || !results[0].isTable()) {
    fault("", "returns no table");
    return;
  }
  const Value& d = results[0];
  // A list of levels is recognised by its file name alone. Its entries need only be paths that
  // exist; the rules for a level do not apply to it.
  if (fs::path(path).filename().string().rfind("test-list", 0) == 0) {
    ++report_.lists;
    for (const auto& e : d.asTable().array)
      if (!e.isString() || !impl_->exists(e.asString()))
        fault("", "names " + (e.isString() ? e.asString() : std::string("a value that is no path")) +
                      ", which does not exist");
    return;
  }
  ++report_.definitions;
  // 0 is small and 1 is big. The map folder, the clear colour and the layer comparison all depend
  // on this, hence the return.
  auto type = parse(d.field("levelType"));
  if (!type || (*type != 0 && *type != 1)) {
    fault("levelType", "is neither LEVEL_TYPE_SMALL nor LEVEL_TYPE_BIG");
    return;
  }
  const bool big = *type == 1;
  std::string map = d.field("tiledFile").isString() ? d.field("tiledFile").asString() : "";
  // The empty test comes first because an empty path would resolve to the root folder, which
  // exists. Clearing the name skips the map checks at the end but lets the other fields be
  // checked. A map in the wrong folder keeps its name and is still inspected, by the rules of the
  // folder it is in.
  if (map.empty() || !impl_->exists(map)) {
    fault("tiledFile", "could not find tiledFile " + (map.empty() ? std::string("nil") : map));
    map.clear();
  } else if (map.find(big ? "/levels-big/" : "/levels-small/") == std::string::npos) {
    fault("tiledFile", map + " is not in the folder of " + (big ? "mansion" : "small") + " maps");
  }
  std::vector<std::string> layerNames;
  // Inline data takes precedence, and a background file is looked at only without it. The main
  // entry is counted but kept out of layerNames, so the comparison with the map's drawn layers
  // covers just the others.
  if (d.field("backgroundData").isTable()) {
    const Value& layers = d.field("backgroundData").field("layers");
    int mains = 0;
    if (layers.isTable())
      for (const auto& l : layers.asTable().array) {
        if (l.field("main").truthy())
          ++mains;
        else if (l.field("name").isString())
          layerNames.push_back(l.field("name").asString());
      }
    if (mains != 1) fault("backgroundData", "its layers hold " + std::to_string(mains) + " main entries, not one");
  } else if (!d.field("backgroundDataFile").isString()) {
    fault("backgroundDataFile", "neither backgroundData nor backgroundDataFile");
  } else if (!impl_->noBackgrounds) {
    std::string bg = d.field("backgroundDataFile").asString();
    if (!impl_->exists(bg)) fault("backgroundDataFile", "could not find " + bg);
  }
  if (big) {
    const Value& cc = d.field("clearColor");
    bool ok = cc.isTable() && cc.asTable().array.size() == 4;
    if (ok)
      for (const auto& v : cc.asTable().array) ok = ok && v.isNumber() && v.asNumber() >= 0 && v.asNumber() <= 1;
    if (!ok) fault("clearColor", "a big level needs four numbers from 0 to 1");
  }
  if (d.field("cheatMode").isString() && !kCheatModes.count(d.field("cheatMode").asString()))
    fault("cheatMode", "\"" + d.field("cheatMode").asString() + "\" is none of on, mansion, free, special, off");
  // Must be a real number, unlike the fields read through parse(), which also take numeric text. 0
  // is allowed, and so is leaving it out.
  if (!d.field("previewDuration").isNil() &&
      !(d.field("previewDuration").isNumber() && d.field("previewDuration").asNumber() >= 0))
    fault("previewDuration", "is not a number of seconds");
  const Value& queue = d.field("queue");
  if (!queue.isNil()) {
    if (!queue.isTable())
      fault("queue", "is not a list");
    else
      for (std::size_t i = 0; i < queue.asTable().array.size(); ++i) {
        const Value& q = queue.asTable().array[i];
        // An amount of 2 or "2" passes; 0, 1.5 or a missing one does not.
        auto amount = parse(q.field("amount"));
        if (!q.field("powerup").isString() || !amount || *amount < 1 || *amount != std::floor(*amount))
          fault("queue entry " + std::to_string(i + 1), "needs a powerup name and a whole amount of at least 1");
      }
  }
  std::set<int> wantAnchors, wantCannons;
  if (!d.field("previewGroup").isNil()) {
    // Groups are numbered from 1 as in Lua, so previewGroup 1 is array element 0. The range is
    // tested before the index is formed. An anchor or cannon that is no number becomes -1 and is
    // looked up as such.
    auto g = parse(d.field("previewGroup"));
    const Value& groups = d.field("groups");
    if (!g || !groups.isTable() || *g < 1 || *g > static_cast<double>(groups.asTable().array.size())) {
      fault("previewGroup", "names no entry of groups");
    } else {
      const Value& group = groups.asTable().array[static_cast<std::size_t>(*g) - 1];
      for (const char* key : {"anchors", "cannons"})
        if (group.field(key).isTable())
          for (const auto& v : group.field(key).asTable().array)
            (std::string(key) == "anchors" ? wantAnchors : wantCannons).insert(static_cast<int>(parse(v).value_or(-1)));
    }
  }
  if (map.empty()) return;
  // Fills the cache if needed, so the lookup on the next line finds the facts of this map.
  checkMap(map);
  const MapFacts& facts = impl_->maps[map];
  if (!facts.loaded) return;
  for (int a : wantAnchors)
    if (!facts.anchors.count(a))
      fault("groups", "its preview names anchor " + std::to_string(a) + ", which " + map + " lacks");
  for (int c : wantCannons)
    if (!facts.cannons.count(c))
      fault("groups", "its preview names cannon " + std::to_string(c) + ", which " + map + " lacks");
  // The order counts as well as the names: "far, near" against "near, far" is a fault.
  if (big && facts.drawnLayers != layerNames) {
    std::string want, got;
    for (const auto& n : layerNames) want += (want.empty() ? "" : ", ") + n;
    for (const auto& n : facts.drawnLayers) got += (got.empty() ? "" : ", ") + n;
    fault("backgroundData", "its layers are " + want + "; the map draws " + got);
  }
}

// The order of a directory listing is unspecified, so both lists are sorted to keep the report the
// same from run to run. Definitions go first and pull in their maps; the second loop then adds
// only the maps no definition reached. Missing folders are skipped.
void Checker::checkAll() {
  std::vector<std::string> defs, maps;
  if (fs::is_directory(impl_->at("game-levels")))
    for (const auto& f : fs::directory_iterator(impl_->at("game-levels")))
      if (f.path().extension() == ".lua") defs.push_back("game-levels/" + f.path().filename().string());
  for (const char* dir :
       {"resources/build/tilemap-lua-files/levels-small", "resources/build/tilemap-lua-files/levels-big"})
    if (fs::is_directory(impl_->at(dir)))
      for (const auto& f : fs::directory_iterator(impl_->at(dir)))
        if (f.path().extension() == ".lua") maps.push_back(std::string(dir) + "/" + f.path().filename().string());
  std::sort(defs.begin(), defs.end());
  std::sort(maps.begin(), maps.end());
  for (const auto& d : defs) checkDefinition(d);
  for (const auto& m : maps) checkMap(m);
}

}  // namespace levelcheck
