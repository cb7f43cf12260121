#pragma once
// The TiledMap element: a Group that reads one Tiled map export and builds one grid sprite per tile
// layer and tileset (makeProps). Its setVisible shows or hides the map prop itself, not the layer
// sprites; the sprites are on no layer until the caller puts each on its own.
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "code/kinds/group.hpp"
#include "code/kinds/sprite.hpp"
#include "code/res/tiled.hpp"
#include "engine/gfx/tile_deck.hpp"

namespace eng {
class Texture;
}
namespace lua {
class Runtime;
}

namespace game {

class Environment;

// A tileset's tile deck. Grids keep global tile ids: an id from the tileset's firstgid on draws
// tile id - firstgid of its own image (cut by the tileset's columns, spacing and margin). Other
// indices (a deck remapper's slots) wrap onto the tiles as (index - 1) modulo the tile count + 1,
// which for a tileset starting at 1 plus a whole multiple of its tile count is the same tile.
class MapTileDeck : public eng::TileDeck {
 public:
  void setFirstGid(unsigned firstGid) { firstGid_ = firstGid; }
  unsigned wrap(unsigned index) const {
    const unsigned n = tileCount();
    if (index == 0 || n == 0) return index;
    if (firstGid_ && index >= firstGid_ && index - firstGid_ < n) return index - firstGid_ + 1;
    return (index - 1) % n + 1;
  }
  void draw(eng::DrawContext& dc, unsigned index) const override { eng::TileDeck::draw(dc, wrap(index)); }
  std::optional<eng::Rect> bounds(unsigned index) const override { return eng::TileDeck::bounds(wrap(index)); }
  void drawCell(eng::DrawContext& dc, unsigned index, const eng::Rect& cell, bool flipX, bool flipY) const override {
    eng::TileDeck::drawCell(dc, wrap(index), cell, flipX, flipY);
  }
  bool opaqueCell(unsigned index) const override { return eng::TileDeck::opaqueCell(wrap(index)); }
  std::optional<eng::Rect> paintedPart(unsigned index) const override {
    return eng::TileDeck::paintedPart(wrap(index));
  }

 private:
  unsigned firstGid_ = 0;
};

// A layer sprite of a map: its layer record and its grid's wrap.
class MapLayerSprite : public Sprite {
 public:
  std::shared_ptr<const tiled::MapLayer> mapLayer;
  void setRepeat(bool x, bool y);
};

class TiledMap : public Group {
 public:
  // The texture of a tileset image's file name (the part after its last "/").
  using TextureFor = std::function<std::shared_ptr<eng::Texture>(const std::string& fileName)>;

  explicit TiledMap(std::weak_ptr<Environment> env);

  void addIgnoredTexture(const std::string& image);
  void addIgnoredTextures(std::initializer_list<std::string> images);
  void load(const std::string& path);
  void load(lua::Runtime& rt, const std::string& path);
  // Builds the layer sprites (registered in the environment's current container), joins them to
  // the map's group and returns them in creation order. padded: the tileset images are bled copies
  // with a 1-texel border around every tile.
  std::vector<std::shared_ptr<MapLayerSprite>> makeProps(bool padded, const TextureFor& textureFor);

  const lua::Value& getMap() const { return map_.map; }
  const std::vector<std::shared_ptr<const tiled::MapLayer>>& getMapLayers() const { return layers_; }
  const std::vector<lua::Value>& getMapObjects() const { return map_.objects; }
  const std::vector<tiled::PropertyTile>& getTilesWithProperties() const { return map_.propertyTiles; }
  const tiled::LoadedMap& loaded() const { return map_; }

  // VisibleObject's, not the Group's: the map prop itself.
  void setVisible(bool v) override { VisibleObject::setVisible(v); }

 private:
  std::weak_ptr<Environment> env_;
  std::string path_;
  std::vector<std::string> ignored_;
  tiled::LoadedMap map_;
  std::vector<std::shared_ptr<const tiled::MapLayer>> layers_;
};

std::shared_ptr<TiledMap> makeTiledMap(Environment& env);

}  // namespace game
