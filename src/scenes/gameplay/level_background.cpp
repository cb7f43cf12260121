/*
 * Turns a background definition and its tile map into layers ready to show. Drawn map layers are
 * paired in order with the definition's entries, the world layer stands in at the main entry, and
 * the optional script then adds its gradient, clouds, clear colour and spotlights. Sprites share
 * colour nodes and mask shaders by shade, so changing one node recolours the whole group. A
 * mismatch between map and definition raises, so the caller gets a finished background or none.
 */
#include "scenes/gameplay/level_background.hpp"

#include "code/content/content_factories.hpp"
#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "code/elements/layer_element.hpp"
#include "code/error.hpp"
#include "code/kinds/gfx_kinds.hpp"
#include "code/kinds/tiled_map.hpp"
#include "code/res/resource_registry.hpp"
#include "engine/gfx/color.hpp"
#include "engine/gfx/grid.hpp"
#include "engine/gfx/shader.hpp"
#include "engine/io/files.hpp"
#include "lua/function_ref.hpp"
#include "rigs/effects/shader_mask_modulate.hpp"
#include "scenes/gameplay/gameplay_texts.hpp"
#include "shell/levels/level_texts.hpp"
#include "shell/levels/tile_kinds.hpp"
#include "shell/worlds/world_definition.hpp"

namespace game {
namespace {

void follow(const std::shared_ptr<Sprite>& s, const std::shared_ptr<eng::ColorNode>& colour,
            const std::shared_ptr<eng::Shader>& shader) {
  s->setColorSource(colour);
  s->setShader(shader);
}

// Reads only the array part and skips whatever is not a sprite handle, so the result holds no null
// but may be shorter than the script's table. A value that is not a table gives an empty list.
std::vector<std::shared_ptr<Sprite>> spriteList(const lua::Value& v) {
  std::vector<std::shared_ptr<Sprite>> out;
  if (!v.isTable()) return out;
  for (const lua::Value& e : v.asTable().array) {
    if (e.kind() != lua::Value::Kind::Handle) continue;
    if (auto s = e.asHandle().as<Sprite>(content::kSprite)) out.push_back(s);
  }
  return out;
}

// How far below its map a ground layer goes on, in rows: the play camera pulls back and pans well
// past the map's lower edge, and under the ground nothing but ground may show.
constexpr int kGroundRowsBelow = 64;

// A layer whose lowest drawn row is full across the map is ground: that row goes on downwards,
// over the empty rows under it and kGroundRowsBelow rows beyond the map's edge. Layers that end
// in anything else (hills, sky, props) are left as they are.
void continueGroundDown(Sprite& prop) {
  const auto& grid = prop.grid();
  // Without a grid or columns there is nothing to copy, and a grid that repeats vertically already
  // goes on downwards.
  if (!grid || grid->repeatsY() || grid->width() == 0) return;
  const int w = grid->width(), h = grid->height();
  // Rows count from 1 at the bottom, so 0 is free to mean that no tile was found. The scan goes
  // upwards and stops at the first row with a tile.
  int lowest = 0;
  for (int r = 1; r <= h && lowest == 0; ++r)
    for (int c = 1; c <= w; ++c)
      if (eng::Grid::tileOf(grid->cell(c, r)) != 0) {
        lowest = r;
        break;
      }
  if (lowest == 0) return;
  std::vector<std::uint32_t> ground(static_cast<std::size_t>(w));
  for (int c = 1; c <= w; ++c) {
    ground[static_cast<std::size_t>(c - 1)] = grid->cell(c, lowest);
    // One gap in the row is enough to leave the layer alone; the prop has not been touched yet.
    if (eng::Grid::tileOf(ground[static_cast<std::size_t>(c - 1)]) == 0) return;
  }
  // The old grid is still read while the new one is filled, so the rows are not moved in place.
  auto grown = std::make_shared<eng::Grid>();
  grown->setSize(w, h + kGroundRowsBelow, grid->cellWidth(), grid->cellHeight());
  grown->setRepeat(grid->repeatsX(), false);
  // With lowest = 3 this fills rows 1 to 66 with ground: the 64 added rows and the two empty ones
  // under the old row 3, which itself lands on row 67 below.
  for (int r = 1; r < kGroundRowsBelow + lowest; ++r) grown->setRow(r, ground);
  std::vector<std::uint32_t> row(static_cast<std::size_t>(w));
  for (int r = lowest; r <= h; ++r) {
    for (int c = 1; c <= w; ++c) row[static_cast<std::size_t>(c - 1)] = grid->cell(c, r);
    grown->setRow(r + kGroundRowsBelow, row);
  }
  prop.setGrid(grown);
  // The added rows push the picture up by their own height, so the prop moves down by as much to
  // keep the old rows where they were. Cells 32 high at scale 0.5 give 64 * 32 * 0.5 = 1024.
  const auto at = prop.getLoc();
  prop.setLoc(at.x, at.y - kGroundRowsBelow * grid->cellHeight() * prop.getScl().y);
}

}  // namespace

LevelBackground buildLevelBackground(Environment& env, const levels::BackgroundDefinition& def,
                                     const std::string& where, const std::string& mapFile,
                                     const std::shared_ptr<Layer>& worldLayer) {
  LevelBackground bg;
  bg.definition = def;
  bg.where = where;
  bg.mapFile = mapFile;
  if (!eng::fileExists(mapFile)) raise(levels::texts::missingBackgroundMap(mapFile, where));

  bg.map = makeTiledMap(env);
  for (auto image : levels::backgroundMapIgnoredImages()) bg.map->addIgnoredTexture(std::string(image));
  bg.map->load(mapFile);
  // The definition's offset is added to the location the map already has; it does not replace it.
  bg.map->setLoc(bg.map->getLoc().x + def.xOffset, bg.map->getLoc().y + def.yOffset);
  bg.props = bg.map->makeProps(
      true, [](const std::string& file) { return resTexture(gameplay::texts::kBledTilesets + file); });

  bg.remapper = makeDeckRemapper(env);
  bg.remapper->reserve(256);
  bg.skyMask = std::make_shared<eng::ColorNode>(0, 0, 0, 0);
  bg.backMask = std::make_shared<eng::ColorNode>(0, 0, 0, 0);
  bg.nearMask = std::make_shared<eng::ColorNode>(0, 0, 0, 0);
  bg.skyShader = makeMaskShader(bg.skyMask);
  bg.backShader = makeMaskShader(bg.backMask);
  bg.nearShader = makeMaskShader(bg.nearMask);
  bg.skyColor = std::make_shared<eng::ColorNode>(1, 1, 1, 1);
  bg.ambientColor = std::make_shared<eng::ColorNode>(1, 1, 1, 1);
  bg.nearColor = std::make_shared<eng::ColorNode>(1, 1, 1, 1);

  std::size_t next = 0;  // the next prop; the main entry takes none
  // Entries A, main, B take props[0], none and props[1], so next falls behind i once main is
  // passed. The map's drawn layers must therefore come in the same order as the entries.
  for (std::size_t i = 0; i < def.layers.size(); ++i) {
    const auto& entry = def.layers[i];
    const int number = static_cast<int>(i) + 1;
    if (entry.main) {
      bg.layers.push_back(worldLayer);
      bg.mainNumber = number;
      continue;
    }
    auto layer = makeLayer(env);
    layer->setParallax(entry.xParallax, entry.yParallax);
    if (next >= bg.props.size())
      raise(where + ": layer " + std::to_string(number) + " (" + levels::texts::quoted(entry.name) +
            ") has no drawn layer of the map " + levels::texts::quoted(mapFile) + " to show");
    auto prop = bg.props[next++];
    prop->setRepeat(entry.xRepeat, entry.yRepeat);
    continueGroundDown(*prop);
    prop->setLayer(layer);
    prop->setRemapper(bg.remapper);
    switch (entry.shade) {
      case levels::Shade::Sky: follow(prop, bg.skyColor, bg.skyShader); break;
      case levels::Shade::Back: follow(prop, bg.ambientColor, bg.backShader); break;
      case levels::Shade::Fore: follow(prop, bg.nearColor, bg.nearShader); break;
      case levels::Shade::None: break;
    }
    const std::string found = prop->mapLayer ? prop->mapLayer->name : std::string();
    // Pairing goes by position alone, so the names are compared to catch a map whose layers were
    // reordered or renamed. A prop without a map layer counts as having no name.
    if (found != entry.name) raise(levels::texts::layerMismatch(number, entry.name, found));
    bg.layers.push_back(layer);
  }
  bg.effectsInsert = def.effectsInsert();

  if (def.script.isFunction()) {
    auto t = lua::Table::make();
    // Keys start at 1 as Lua scripts expect, and the main entry's place holds the world layer, so
    // script indices agree with the definition's entry numbers.
    for (std::size_t i = 0; i < bg.layers.size(); ++i)
      t->set(static_cast<double>(i + 1), bg.layers[i] ? lua::Value(contentHandle(bg.layers[i])) : lua::Value());
    const lua::TableRef sceneEnv = env.contentEnvironment();
    std::vector<lua::Value> results;
    try {
      results = worlds::callInEnvironment(sceneEnv, def.script.asFunction(),
                                          {lua::Value(t), lua::Value(contentHandle(bg.remapper))});
    } catch (const lua::Error& e) {
      // Raised again with the definition's file in front, since the Lua message alone need not
      // tell which background failed.
      raise(where + ": the background script failed: " + e.what());
    }
    // A script may return fewer than four values; the ones left out read as nil and leave their
    // fields empty.
    auto at = [&results](std::size_t i) -> const lua::Value& {
      return i < results.size() ? results[i] : lua::nilValue();
    };
    bg.gradient = at(0);
    bg.clouds = spriteList(at(1));
    if (at(2).kind() == lua::Value::Kind::Handle) bg.clearColor = at(2).asHandle().as<eng::ColorNode>(content::kColor);
    bg.spotlights = spriteList(at(3));
  }
  // Clouds come from the script, not from a map entry, so they get the sky shade here, after the
  // script has run.
  for (auto& c : bg.clouds) follow(c, bg.skyColor, bg.skyShader);
  if (bg.clearColor) {
    // The clear colour uses the same ambient colour and back mask as the Back layers, so the empty
    // area behind them changes along with them.
    bg.clearColor->setMultiplySource(bg.ambientColor);
    bg.clearColor->setAddSource(bg.backMask);
  }
  return bg;
}

}  // namespace game
