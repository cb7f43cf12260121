/*
 * Turns a level's tiled map into the objects of the gameplay scene. spawnLevel loads a small
 * level's own map or takes over the background's, fixes the cell frame, then builds in two passes:
 * map objects first, for anchors, boundaries and gems, then the marked tiles, whose rigs take
 * their settings from the map objects read for the first pass. The results collect in the scene's
 * lists. The checks for the start cannon, single-cannon mode and preview ids read those lists, so
 * they come last. buildLevelFrame measures the map spawnLevel left in the scene and must run after
 * it.
 */
#include "scenes/gameplay/level_spawn.hpp"

#include "code/context.hpp"
#include "code/elements/layer_element.hpp"
#include "code/elements/registry.hpp"
#include "code/error.hpp"
#include "code/kinds/camera_anchor.hpp"
#include "code/kinds/gfx_kinds.hpp"
#include "code/kinds/tiled_map.hpp"
#include "code/res/resource_registry.hpp"
#include "engine/io/files.hpp"
#include "engine/log.hpp"
#include "rigs/gameplay/patrol_ai.hpp"
#include "rigs/physics/level_rig_args.hpp"
#include "rigs/physics/physics_pig.hpp"
#include "scenes/gameplay/gameplay_texts.hpp"
#include "scenes/gameplay/scene_gameplay.hpp"
#include "shell/levels/level_texts.hpp"
#include "shell/levels/tile_kinds.hpp"
#include "shell/shell_context.hpp"
#include "shell/start/dev_switches.hpp"

namespace game {
namespace {

using levels::MapObject;

void warnNoSetting(const GameplayScene& s, const MapObject& o, const std::string& kind) {
  eng::logLine(gameplay::texts::noSetting(s.levelMapPath, o.index, o.type, kind));
}

// The settings of a map object on the cell of the object just built.
void applySettings(GameplayScene& s, const std::shared_ptr<LevelObject>& obj, const MapObject& o,
                   const std::string& kind) {
  const std::string& map = s.levelMapPath;
  const std::string& t = o.type;
  // Turns false when the object refuses a setting; the object then gets one warning at the end,
  // however many settings it refused.
  bool offered = true;
  if (t == "cannon" || t == "movingcannon") {
    LevelCannon* c = obj->asCannon();
    if (!c) {
      warnNoSetting(s, o, kind);
      return;
    }
    // Without the property the cannon keeps the id it already has. The id matters later:
    // startCannon looks for 1, and the preview group names its cannons by id.
    const auto id = o.number(t == "cannon" ? "id" : "cannon-id", map);
    if (id) c->id = static_cast<int>(*id);
    const int shots = static_cast<int>(o.number("uses", map).value_or(3));
    c->initialUses = shots;
    if (t == "cannon") {
      c->setUses(shots);
      c->setDirection(o.number("direction", map));
      // Pushed last to first, so tutorial1 is handed out first.
      for (const char* key : {"tutorial3", "tutorial2", "tutorial1"})
        if (auto n = o.number(key, map)) c->pushTutorial(static_cast<int>(*n));
    } else {
      if (auto d = o.number("distance", map)) offered = obj->setDistance(*d) && offered;
      // The setter stands before "&& offered", so the vector is still set after a refused
      // distance; the other way round it would be skipped.
      offered = obj->setVector(o.number("vectorX", map).value_or(0), o.number("vectorY", map).value_or(0)) && offered;
      c->setUses(shots);
    }
  } else if (t == "treasure") {
    offered = obj->setContents(o.record.field("properties"));
  } else if (t == "treasure-key") {
    offered = obj->setKeyIndex(static_cast<int>(o.number("keyID", map).value_or(0)));
  } else if (t == "propeller") {
    if (auto v = o.number("speed", map)) offered = obj->setSpeed(*v);
  } else if (t == "movingplatform" || t == "movingplatform2") {
    if (auto d = o.number("distance", map)) offered = obj->setDistance(*d);
    offered = obj->setVector(o.number("vectorX", map).value_or(0), o.number("vectorY", map).value_or(0)) && offered;
  } else if (t == "pig-walking") {
    // The patrol covers the map object's width: x 320 and width 128 give a walk between 320 and
    // 448. Direction falls back to -1 and speed to 50.
    const PatrolDef def{std::dynamic_pointer_cast<Pig>(obj), o.x, o.x + o.width,
                        o.number("direction", map).value_or(-1), o.number("speed", map).value_or(50)};
    std::shared_ptr<PatrolAI> ai;
    try {
      ai = loadPatrolAI(s.env(), def);
    } catch (const std::runtime_error& e) {
      // The level goes on without this enemy walking.
      eng::logLine(e.what());
    }
    offered = obj->setAI(ai);
  }
  if (!offered) warnNoSetting(s, o, kind);
}

// Only logs: a preview id without its anchor or cannon does not stop the load. Both lists must be
// full before this runs, or ids still to come would be reported.
void checkPreviewIds(const GameplayScene& s) {
  const auto* group = s.definition.preview();
  if (!group) return;
  for (int id : group->anchors)
    if (!s.anchors.count(id)) eng::logLine(gameplay::texts::previewIdMissing(s.levelName, "anchor", id));
  for (int id : group->cannons) {
    bool found = false;
    for (const auto& c : s.cannons) found = found || c->asCannon()->id == id;
    if (!found) eng::logLine(gameplay::texts::previewIdMissing(s.levelName, "cannon", id));
  }
}

}  // namespace

std::shared_ptr<LevelObject> startCannon(GameplayScene& s) {
  for (const auto& c : s.cannons)
    if (c->asCannon()->id == 1) return c;
  return nullptr;
}

void spawnLevel(GameplayScene& s) {
  Environment& env = s.env();
  // Null without a shell context, so the debug switch below is read only behind a test.
  const DevSwitches* config = ShellContext::current() ? ShellContext::current()->config.get() : nullptr;

  // 20. A small level loads its own map over the background, drawn on the world layer.
  if (!s.bigLevel) {
    // Tested before the load so that the error can name both the missing file and the level.
    if (!eng::fileExists(s.definition.tiledFile))
      raise(levels::texts::missingObjectMap(s.definition.tiledFile, s.levelName));
    s.levelMap = makeTiledMap(env);
    for (auto image : levels::levelMapIgnoredImages()) s.levelMap->addIgnoredTexture(std::string(image));
    s.levelMap->load(s.definition.tiledFile);
    s.levelMap->setLoc(0, -218);
    for (auto& prop : s.levelMap->makeProps(
             true, [](const std::string& file) { return resTexture(gameplay::texts::kBledTilesets + file); })) {
      prop->setLayer(s.worldLayer);
      prop->setShader(s.background.nearShader);
    }
  } else {
    s.levelMap = s.background.map;
  }
  s.levelMapPath = s.definition.tiledFile;
  const auto& loaded = s.levelMap->loaded();
  // Both passes plan world places from map cells with this frame, so it must be complete before
  // either plan is made.
  s.frame.heightCells = loaded.height();
  s.frame.cell = loaded.tileHeight();
  s.frame.k = levels::levelTypeRules(s.definition.levelType).objectShift;
  s.frame.screenUnitsY = ctx().screen.logical.unitsY > 0 ? ctx().screen.logical.unitsY : 640;

  // 21. The object pass.
  std::vector<MapObject> objects = levels::readMapObjects(s.levelMap->getMapObjects(), s.levelMapPath);
  const auto plan = levels::planObjectPass(objects, s.frame, s.levelMapPath);
  for (const auto& a : plan.anchors) {
    auto anchor = makeCameraAnchor(env);
    anchor->setLoc(a.centre.x, a.centre.y);
    // The rectangle is relative to the anchor's centre: half sizes 200 and 100 give -200, -100 to
    // 200, 100.
    anchor->setRect(-a.halfWidth, -a.halfHeight, a.halfWidth, a.halfHeight);
    s.anchors[a.id] = anchor;
    if (config && config->SHOW_LEVEL_ANCHOR_DEBUG) {
      // The anchor's rectangle, outlined on the world layer.
      auto outline =
          makeSpriteFromTexture(env, gameplay::texts::kAnchorDebugTexture, 2 * a.halfWidth, 2 * a.halfHeight);
      outline->setLoc(a.centre.x, a.centre.y);
      outline->setLayer(s.worldLayer);
    }
  }
  for (const auto& b : plan.boxes) {
    auto boundary = loadBoundary(env, {s.worldLayer, s.world, b.left, b.bottom, b.right, b.top, false});
    if (b.ceiling) boundary->ceilingFilter();
    s.boundaries.push_back(boundary);
  }
  for (const auto& p : plan.polygons) {
    std::shared_ptr<Boundary> polygon;
    try {
      polygon = loadPolygon(env, {s.worldLayer, s.world, p.points, false});
    } catch (const ScriptError& e) {
      raise(s.levelMapPath + ": a collision polygon: " + e.what());
    }
    if (p.ceiling) polygon->ceilingFilter();
    s.boundaries.push_back(polygon);
  }
  // Gems get no fitter and no wolf, and what their rigs return is not kept in the scene's lists.
  for (const auto& g : plan.gems)
    loadRig(env, g.rig,
            LevelRigArgs{s.worldLayer, s.world, g.centre.x, g.centre.y, nullptr, nullptr, s.coinCounter}.toArgs());

  // 21. The tile pass.
  std::weak_ptr<Scene> weak = s.selfScene();
  // The arguments every cell's rig gets, each at its own place.
  LevelRigArgs at{s.worldLayer, s.world, 0, 0, s.fitter, s.wolf, s.coinCounter};
  for (const auto& tile : levels::planTilePass(s.levelMap->getTilesWithProperties(), s.frame)) {
    if (!tile.row || tile.row->rig.empty()) {
      eng::logLine(levels::texts::kNoRigForKind + (tile.typed ? tile.kind : std::string("nil")));
      continue;
    }
    at.x = tile.centre.x;
    at.y = tile.centre.y;
    const Results r = loadRig(env, tile.row->rig, at.toArgs());
    auto obj = r.empty() ? nullptr : levelObjectOf(r.front());
    if (!obj)
      raise(std::string("the rig ") + std::string(tile.row->rig) + " of the kind \"" + tile.kind +
            "\" returned no level object");
    obj->adjustLoc();
    obj->setShader(s.background.nearShader);
    s.objects.push_back(obj);
    if (obj->isCannon()) s.cannons.push_back(obj);
    if (obj->isEnemy()) {
      s.enemies.push_back(obj);
      ++s.livingEnemies;
      // One flag per enemy, shared by the callback and s.deathMarks, so setting it through the
      // list silences that enemy's callback too.
      auto mark = std::make_shared<bool>(false);
      s.deathMarks.push_back(mark);
      obj->setDeathCallback([weak, mark] {
        if (*mark) return;  // a second death of one enemy counts nothing
        *mark = true;
        if (auto sc = std::static_pointer_cast<GameplayScene>(weak.lock())) sc->onEnemyDeath();
      });
    }
    if (obj->hasProperties())
      if (auto o = levels::takeObjectAt(objects, tile.column, tile.rowFromTop, loaded.tileWidth(), loaded.tileHeight()))
        applySettings(s, obj, *o, tile.kind);
  }
  s.enemiesAtLoad = s.livingEnemies;

  // 22. The start cannon, and single-cannon mode.
  s.currentCannon = startCannon(s);
  if (!s.currentCannon) raise(gameplay::texts::noStartCannon(s.levelMapPath));
  if (s.cannons.size() == 1) {
    // With one cannon there is no other to fly to: singleCannon makes the flight state skip its
    // search for a cannon to re-enter.
    s.currentCannon->asCannon()->activateSingleMode();
    s.singleCannon = true;
  }
  checkPreviewIds(s);
}

void buildLevelFrame(GameplayScene& s) {
  Environment& env = s.env();
  const auto& loaded = s.levelMap->loaded();
  s.bounds = levels::levelBounds(s.bigLevel, loaded.width() * loaded.tileWidth(), loaded.height() * loaded.tileHeight(),
                                 s.background.definition.yOffset);
  const double W = s.bounds.width, top = s.bounds.top;
  auto line = [&](double x1, double y1, double x2, double y2, bool kill) {
    auto b = loadBoundary(env, {s.worldLayer, s.world, x1, y1, x2, y2, kill});
    s.boundaries.push_back(b);
    return b;
  };
  if (!s.bigLevel) {
    // The floor lies 64 above the lower bound and reaches 128 past both sides, where the kill
    // walls stand: a width of 960 gives a floor from -128 to 1088. The walls rise to 20 times the
    // top bound, so a shot far above the view still meets them.
    const double floor = s.bounds.lower + 64;
    line(W + 128, floor, -128, floor, false);
    s.leftKillWall = line(-128, floor, -128, top * 20, true);
    s.rightKillWall = line(W + 128, floor, W + 128, top * 20, true);
  } else {
    // A big level is a closed box without kill walls, its ceiling 64 above the top bound; only the
    // ceiling gets the filter.
    const double y0 = s.bounds.lower;
    line(W, y0, 0, y0, false);
    line(0, y0, 0, top + 64, false);
    line(W, y0, W, top + 64, false);
    line(0, top + 64, W, top + 64, false)->ceilingFilter();
  }
}

}  // namespace game
