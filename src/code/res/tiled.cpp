#include "code/res/tiled.hpp"

#include "code/error.hpp"
#include "code/res/flash.hpp"
#include "code/res/resource_texts.hpp"
#include "lua/runtime.hpp"

namespace game::tiled {

namespace {

std::optional<double> g_version;

bool isVisible(const lua::Value& layer) {
  const lua::Value& v = layer.field("visible");
  if (v.isNumber()) return v.asNumber() == 1;
  return v.kind() == lua::Value::Kind::Boolean && v.asBoolean();
}

const std::vector<lua::Value>& arrayField(const lua::Value& t, const char* key, const std::string& what,
                                          const std::string& path) {
  const lua::Value& v = t.field(key);
  if (!v.isTable()) raise(path + ": " + what + " has no " + key);
  return v.asTable().array;
}

}  // namespace

DecodedCell decodeCell(double value) {
  // Modulo 2^32: a 0.71 file's negative number and a 0.8 file's unsigned one are the same bits.
  std::uint32_t u = static_cast<std::uint32_t>(static_cast<std::int64_t>(value));
  DecodedCell c;
  c.flipX = (u & 0x80000000u) != 0;
  u &= ~0x80000000u;
  c.flipY = (u & 0x40000000u) != 0;
  u &= ~0x40000000u;
  c.id = u;
  return c;
}

std::optional<double> lastVersion() { return g_version; }

LoadedMap loadFile(lua::Runtime& rt, const std::string& path) {
  LoadedMap out;
  lua::TableChunk chunk = rt.readTableFile(path, rt.newEmptyEnvironment(), "map");
  out.map = std::move(chunk.table);
  out.returned = chunk.returned;
  g_version = chunk.returned ? 0.8 : 0.71;

  const lua::Value& map = out.map;
  const int width = out.width(), height = out.height();
  const double tw = out.tileWidth(), th = out.tileHeight();

  // Tileset ranges: each from its firstgid up to the next one's firstgid minus 1.
  std::vector<std::shared_ptr<TilesetRange>> ranges;
  for (const lua::Value& ts : arrayField(map, "tilesets", "the map", path)) {
    auto r = std::make_shared<TilesetRange>();
    r->firstIndex = static_cast<std::uint32_t>(ts.field("firstgid").asNumber());
    r->source = ts;
    if (!ranges.empty()) ranges.back()->lastIndex = r->firstIndex - 1;
    for (const lua::Value& tile : arrayField(ts, "tiles", "a tileset", path))
      r->tileProperties[r->firstIndex + static_cast<std::uint32_t>(tile.field("id").asNumber())] =
          tile.field("properties");
    ranges.push_back(std::move(r));
  }
  for (auto& r : ranges) out.tilesets.push_back(r);

  auto rangeOf = [&](std::uint32_t id) -> std::size_t {
    for (std::size_t i = 0; i < ranges.size(); ++i)
      if (ranges[i]->contains(id)) return i;
    raise(resource::texts::noTilesetForTile(id));
  };

  for (const lua::Value& layer : arrayField(map, "layers", "the map", path)) {
    if (!isVisible(layer)) continue;
    const lua::Value& type = layer.field("type");
    const std::string kind = type.isString() ? type.asString() : std::string();
    if (kind == "tilelayer") {
      const auto& data = arrayField(layer, "data", "a tile layer", path);
      const std::size_t cells = std::min(data.size(), static_cast<std::size_t>(width) * height);
      // First pass: which tilesets the layer uses.
      std::vector<int> gridOf(ranges.size(), -1);
      std::vector<bool> used(ranges.size(), false);
      for (std::size_t i = 0; i < cells; ++i) {
        const DecodedCell c = decodeCell(data[i].asNumber());
        if (c.id != 0) used[rangeOf(c.id)] = true;
      }
      MapLayer ml;
      ml.name = layer.field("name").isString() ? layer.field("name").asString() : std::string();
      ml.opacity = layer.field("opacity").isNumber() ? layer.field("opacity").asNumber() : 1.0;
      ml.properties = layer.field("properties");
      for (std::size_t r = 0; r < ranges.size(); ++r) {
        if (!used[r]) continue;
        gridOf[r] = static_cast<int>(ml.data.size());
        TilesetGrid g;
        g.tileset = ranges[r];
        g.data.assign(static_cast<std::size_t>(height), std::vector<std::uint32_t>(static_cast<std::size_t>(width), 0));
        g.xFlipData.assign(static_cast<std::size_t>(height), std::vector<bool>(static_cast<std::size_t>(width), false));
        g.yFlipData = g.xFlipData;
        ml.data.push_back(std::move(g));
      }
      // Second pass: the file's first row is the map's top row. An empty cell is 0 in every grid.
      for (std::size_t i = 0; i < cells; ++i) {
        const DecodedCell c = decodeCell(data[i].asNumber());
        if (c.id == 0) continue;
        const int row = height - static_cast<int>(i / static_cast<std::size_t>(width));  // 1 = bottom
        const int col = static_cast<int>(i % static_cast<std::size_t>(width)) + 1;
        const std::size_t r = rangeOf(c.id);
        TilesetGrid& g = ml.data[static_cast<std::size_t>(gridOf[r])];
        const auto ri = static_cast<std::size_t>(row - 1), ci = static_cast<std::size_t>(col - 1);
        g.data[ri][ci] = c.id;
        g.xFlipData[ri][ci] = c.flipX;
        g.yFlipData[ri][ci] = c.flipY;
        if (auto p = ranges[r]->tileProperties.find(c.id); p != ranges[r]->tileProperties.end())
          out.propertyTiles.push_back({out.map, tw * (col - 1), th * (row - 1), p->second});
      }
      out.layers.push_back(std::move(ml));
    } else if (kind == "objectgroup") {
      for (const lua::Value& o : arrayField(layer, "objects", "an object group", path)) out.objects.push_back(o);
    }
  }
  return out;
}

LoadedMap loadFile(const std::string& path) { return loadFile(flash::contentRuntime(), path); }

}  // namespace game::tiled
