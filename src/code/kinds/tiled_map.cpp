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
  layers_.clear();
  for (auto& l : map_.layers) layers_.push_back(std::make_shared<const tiled::MapLayer>(std::move(l)));
  map_.layers.clear();
}

std::vector<std::shared_ptr<MapLayerSprite>> TiledMap::makeProps(bool padded, const TextureFor& textureFor) {
  auto env = env_.lock();
  if (!env) raise("makeProps: the map's environment is gone");
  const int p = padded ? 1 : 0;
  const int mapW = map_.width(), mapH = map_.height();
  const double mapTW = map_.tileWidth(), mapTH = map_.tileHeight();
  std::vector<std::shared_ptr<MapLayerSprite>> made;
  for (const auto& layer : layers_) {
    for (const tiled::TilesetGrid& piece : layer->data) {
      const lua::Value& src = piece.tileset->source;
      const lua::Value& filename = src.field("filename");
      if (filename.isString() && endsWith(filename.asString(), ".tsx")) {
        const lua::Value& name = src.field("name");
        eng::logLine(resource::texts::kDashes);
        eng::logLine(resource::texts::tsxWarning(name.isString() ? name.asString() : filename.asString()));
        eng::logLine(resource::texts::kDashes);
      }
      const std::string image = src.field("image").asString();
      if (std::find(ignored_.begin(), ignored_.end(), image) != ignored_.end()) continue;

      const double tw = src.field("tilewidth").asNumber(), th = src.field("tileheight").asNumber();
      const double iw = src.field("imagewidth").asNumber(), ih = src.field("imageheight").asNumber();
      auto texture = textureFor ? textureFor(fileNameOf(image)) : nullptr;
      // Texture units are fractions of the image actually loaded: a bled copy is larger than the
      // declared image (1056 texels for a 1024-texel sheet of 64-texel tiles), and fractions of
      // the declared size would run past the right edge at the last column.
      const double texW = texture && !texture->empty() ? texture->width() : iw;
      const double texH = texture && !texture->empty() ? texture->height() : ih;
      auto deck = std::make_shared<MapTileDeck>();
      deck->setTexture(texture);
      deck->setSize(static_cast<int>(iw / tw), static_cast<int>(ih / th), (tw + 2 * p) / texW, (th + 2 * p) / texH,
                    p / texW, p / texH, mapTW / texW, mapTH / texH);

      auto grid = std::make_shared<eng::Grid>();
      grid->setSize(mapW, mapH, mapTW, mapTH);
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
        sprite->setColor(o, o, o, o);
      }
      made.push_back(std::move(sprite));
    }
  }
  auto self = std::static_pointer_cast<Group>(this->self());
  for (auto& s : made) s->setGroup(self);
  return made;
}

std::shared_ptr<TiledMap> makeTiledMap(Environment& env) {
  return env.add(Element::make<TiledMap>(env.weak_from_this()));
}

}  // namespace game
