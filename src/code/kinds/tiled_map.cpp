/*
 * Turns a Tiled map export into grid sprites. load reads the file and moves its layers into shared
 * records; makeProps then walks the tileset pieces of each layer and gives each piece a deck cut
 * from its image, a grid of tile ids and flips, and a sprite in the map's group. makeProps works
 * from the layers and the ignore list as they stand, so load and the addIgnoredTexture calls have
 * to come before it.
 */
#include "code/kinds/tiled_map.hpp"

#include <algorithm>

#include "code/elements/environment.hpp"
#include "code/error.hpp"
#include "code/log.hpp"
#include "code/res/flash.hpp"
#include "code/res/resource_texts.hpp"
#include "engine/gfx/grid.hpp"
#include "engine/gfx/texture.hpp"
#include "engine/log.hpp"

namespace game {

namespace {
bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
std::string fileNameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

void MapLayerSprite::setRepeat(bool x, bool y) {
  // A sprite that has no grid yet ignores the call, so the grid must be set first.
  if (grid()) grid()->setRepeat(x, y);
}

// The map's own part keeps the layer list and the children; then GroupChild and VisibleObject.
TiledMap::TiledMap(std::weak_ptr<Environment> env) : Group("tiled map", NoGroupCleanUp{}), env_(std::move(env)) {
  addCleanUpPart([this] {
    log::res(resource::texts::kCleanUpTiledMap);
    ignored_.clear();
    map_.map = lua::Value();
    map_.objects.clear();
    map_.propertyTiles.clear();
  });
  addGroupChildPart();
  addVisiblePart();
}

void TiledMap::addIgnoredTexture(const std::string& image) { ignored_.push_back(image); }

void TiledMap::addIgnoredTextures(std::initializer_list<std::string> images) {
  for (const auto& i : images) addIgnoredTexture(i);
}

void TiledMap::load(const std::string& path) { load(flash::contentRuntime(), path); }

void TiledMap::load(lua::Runtime& rt, const std::string& path) {
  map_ = tiled::loadFile(rt, path);
  path_ = path;
  layers_.clear();
  // Shared const records let a sprite keep its layer after a later load replaces the list. The
  // moved-from originals are then cleared, so layers are read through getMapLayers, not
  // loaded().layers.
  for (auto& l : map_.layers) layers_.push_back(std::make_shared<const tiled::MapLayer>(std::move(l)));
  map_.layers.clear();
}

std::vector<std::shared_ptr<MapLayerSprite>> TiledMap::makeProps(bool padded, const TextureFor& textureFor) {
  auto env = env_.lock();
  if (!env) raise("makeProps: the map's environment is gone");
  // Border width in texels around each tile; it also serves below as the flag for the padded
  // layout.
  const int p = padded ? 1 : 0;
  const int mapW = map_.width(), mapH = map_.height();
  const double mapTW = map_.tileWidth(), mapTH = map_.tileHeight();
  std::vector<std::shared_ptr<MapLayerSprite>> made;
  for (const auto& layer : layers_) {
    for (const tiled::TilesetGrid& piece : layer->data) {
      const tiled::TilesetRange& range = *piece.tileset;
      const lua::Value& src = range.source;
      const lua::Value& name = src.field("name");
      const std::string tilesetName = name.isString() ? name.asString() : std::string();
      if (!src.field("image").isString()) {
        // Without its image: a tileset kept in its own file, or one image per tile.
        const lua::Value& filename = src.field("filename");
        if (filename.isString() && endsWith(filename.asString(), ".tsx")) {
          eng::logLine(resource::texts::kDashes);
          eng::logLine(resource::texts::tsxWarning(tilesetName.empty() ? filename.asString() : tilesetName));
          eng::logLine(resource::texts::kDashes);
          raise(resource::texts::tilesetByReference(path_, tilesetName.empty() ? filename.asString() : tilesetName));
        }
        raise(resource::texts::imageCollection(path_ + ": layer " + resource::texts::quoted(layer->name), tilesetName));
      }
      const std::string image = src.field("image").asString();
      // The ignore list is compared with the image path exactly as the map spells it, whereas
      // textureFor receives only the part after the last slash. An entry "a.png" does not match
      // "img/a.png".
      if (std::find(ignored_.begin(), ignored_.end(), image) != ignored_.end()) continue;

      // The loader checked these: whole numbers, sizes at least 1.
      const double tw = src.field("tilewidth").asNumber(), th = src.field("tileheight").asNumber();
      const double iw = src.field("imagewidth").asNumber(), ih = src.field("imageheight").asNumber();
      // A null or empty texture is not an error here: the declared image size then stands in for
      // the loaded one.
      auto texture = textureFor ? textureFor(fileNameOf(image)) : nullptr;
      // Texture units are fractions of the image actually loaded: a bled copy is larger than the
      // declared image (1056 texels for a 1024-texel sheet of 64-texel tiles), and fractions of
      // the declared size would run past the right edge at the last column. A bled copy lays its
      // tiles out without spacing or margin; the plain image keeps the tileset's.
      const double texW = texture && !texture->empty() ? texture->width() : iw;
      const double texH = texture && !texture->empty() ? texture->height() : ih;
      // For padded 64-texel tiles the step is 64 + 2 = 66 and the offset 1, so the third column
      // starts at 1 + 2 * 66 = 133, and 16 columns fill 1056 texels.
      const double stepX = p ? tw + 2 * p : tw + range.spacing, stepY = p ? th + 2 * p : th + range.spacing;
      const double offX = p ? p : range.margin, offY = p ? p : range.margin;
      // At least one column, since the row count below divides by it.
      const int columns = std::max(range.columns, 1);
      // Rounds up so that a partly filled last row counts: 10 tiles in 4 columns give (10 + 3) / 4
      // = 3 rows. The tileset's own row count caps this, with a negative one taken as 0.
      const int rows = static_cast<int>(std::min<std::uint32_t>((range.tileCount + columns - 1) / columns,
                                                                static_cast<std::uint32_t>(std::max(range.rows, 0))));
      auto deck = std::make_shared<MapTileDeck>();
      deck->setTexture(texture);
      // The last pair comes from the map's tile size, not from tw and th, so it differs from the
      // tileset's when the tiles are larger or smaller than the map's cells.
      deck->setSize(columns, rows, stepX / texW, stepY / texH, offX / texW, offY / texH, mapTW / texW, mapTH / texH);
      deck->setFirstGid(range.firstIndex);

      auto grid = std::make_shared<eng::Grid>();
      grid->setSize(mapW, mapH, mapTW, mapTH);
      // Grid rows and columns count from 1 and the piece's vectors from 0, hence the - 1. Each
      // vector needs mapH rows of at least mapW entries.
      for (int r = 1; r <= mapH; ++r) {
        const auto& row = piece.data[static_cast<std::size_t>(r - 1)];
        grid->setRow(r, row);
        const auto& fx = piece.xFlipData[static_cast<std::size_t>(r - 1)];
        const auto& fy = piece.yFlipData[static_cast<std::size_t>(r - 1)];
        for (int c = 1; c <= mapW; ++c) {
          const auto ci = static_cast<std::size_t>(c - 1);
          if (fx[ci] || fy[ci]) grid->setFlips(c, r, fx[ci], fy[ci]);
        }
      }

      auto sprite = env->add(Element::make<MapLayerSprite>());
      sprite->setGrid(grid);
      sprite->setDeck(deck);
      sprite->mapLayer = layer;
      if (layer->opacity != 1) {
        const auto o = static_cast<float>(layer->opacity);
        // Opacity goes into all four channels, not alpha alone: 0.5 gives (0.5, 0.5, 0.5, 0.5),
        // which is white at half opacity in premultiplied form.
        sprite->setColor(o, o, o, o);
      }
      made.push_back(std::move(sprite));
    }
  }
  // Sprites join the group only after the loops finish. If a later tileset raises, those already
  // made are registered in the environment but not in the group.
  auto self = std::static_pointer_cast<Group>(this->self());
  for (auto& s : made) s->setGroup(self);
  return made;
}

std::shared_ptr<TiledMap> makeTiledMap(Environment& env) {
  // The map gets a weak reference because the environment's container holds the map; a strong one
  // could keep both alive in a cycle.
  return env.add(Element::make<TiledMap>(env.weak_from_this()));
}

}  // namespace game
