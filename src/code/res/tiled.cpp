#include "code/res/tiled.hpp"

#include <algorithm>
#include <cmath>

#include "code/content/content_numbers.hpp"
#include "code/error.hpp"
#include "code/res/flash.hpp"
#include "code/res/resource_texts.hpp"
#include "engine/log.hpp"
#include "lua/runtime.hpp"

namespace game::tiled {

namespace {

std::optional<double> g_version;

// Sizes a map may have: a level map is 225 x 64; memory for a layer grows with the cells.
constexpr long long kMaxSide = 65536;
constexpr long long kMaxCells = 4'000'000;
constexpr long long kMaxTileSize = 65536;
constexpr long long kMaxGid = 0x1FFFFFFF;  // ids below the three flag bits
// Number lists this long are read packed: every tile layer but the tiniest.
constexpr std::size_t kPackedCells = 64;

// Modulo 2^32: a 0.71 file's negative number and a 0.8 file's unsigned one are the same bits. The
// value must be a whole number from -2^31 to 2^32 - 1.
std::uint32_t cellBits(double value) { return static_cast<std::uint32_t>(static_cast<std::int64_t>(value)); }

DecodedCell decodeBits(std::uint32_t u) {
  DecodedCell c;
  c.flipX = (u & 0x80000000u) != 0;
  c.flipY = (u & 0x40000000u) != 0;
  c.rotated = (u & 0x20000000u) != 0;
  c.id = u & 0x1FFFFFFFu;
  return c;
}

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

std::string textField(const lua::Value& t, const char* key) {
  const lua::Value& v = t.field(key);
  return v.isString() ? v.asString() : std::string();
}

std::string layerWhere(const std::string& path, const lua::Value& layer) {
  return path + ": layer " + resource::texts::quoted(textField(layer, "name"));
}

// A tile's properties as the game reads them: its own `properties`, with the tile's Tiled type
// (`type` before Tiled 1.9, `class` after) as the `type` property when the properties name none.
// No value when the tile has neither: it is no property tile.
lua::Value tileProperties(const lua::Value& tile) {
  const lua::Value& props = tile.field("properties");
  const bool hasProps = props.isTable() && props.asTable().size() > 0;
  std::string kind = textField(tile, "type");
  if (kind.empty()) kind = textField(tile, "class");
  if (kind.empty() || (hasProps && !props.field("type").isNil())) return hasProps ? props : lua::Value();
  auto t = hasProps ? std::make_shared<lua::Table>(props.asTable()) : lua::Table::make();
  t->set(std::string("type"), lua::Value(kind));
  return lua::Value(t);
}

// A layer the loader cannot read, with what the designer should do about it.
void checkLayerForm(const std::string& path, const lua::Value& layer) {
  const std::string encoding = textField(layer, "encoding");
  if (!encoding.empty() && encoding != "lua")
    raise(resource::texts::layerEncoding(layerWhere(path, layer), encoding + textField(layer, "compression")));
  if (layer.field("chunks").isTable()) raise(resource::texts::infiniteMap(layerWhere(path, layer)));
}

void readTileset(const std::string& path, const lua::Value& ts, TilesetRange& r) {
  const std::string name = textField(ts, "name");
  const std::string where = "tileset " + resource::texts::quoted(name);
  r.firstIndex =
      static_cast<std::uint32_t>(content::wholeNumber(ts.field("firstgid"), path, where + " firstgid", 1, kMaxGid));
  if (!ts.field("tiles").isTable() && ts.field("filename").isString())
    raise(resource::texts::tilesetByReference(path, name.empty() ? ts.field("filename").asString() : name));
  r.source = ts;
  // Only a tileset with one image is cut into tiles; an image collection is refused where it is
  // drawn (the map element).
  if (ts.field("image").isString()) {
    const long long tw = content::wholeNumber(ts.field("tilewidth"), path, where + " tilewidth", 1, kMaxTileSize);
    const long long th = content::wholeNumber(ts.field("tileheight"), path, where + " tileheight", 1, kMaxTileSize);
    const long long iw = content::wholeNumber(ts.field("imagewidth"), path, where + " imagewidth", 1, kMaxSide);
    const long long ih = content::wholeNumber(ts.field("imageheight"), path, where + " imageheight", 1, kMaxSide);
    auto optional = [&](const char* key, long long lo, long long hi, long long absent) {
      const lua::Value& v = ts.field(key);
      return v.isNil() ? absent : content::wholeNumber(v, path, where + " " + key, lo, hi);
    };
    r.spacing = static_cast<int>(optional("spacing", 0, kMaxSide, 0));
    r.margin = static_cast<int>(optional("margin", 0, kMaxSide, 0));
    const long long fitAcross = std::max(0LL, (iw - 2 * r.margin + r.spacing) / (tw + r.spacing));
    const long long fitDown = std::max(0LL, (ih - 2 * r.margin + r.spacing) / (th + r.spacing));
    r.columns = static_cast<int>(optional("columns", 0, kMaxSide, fitAcross));
    r.rows = static_cast<int>(fitDown);
    r.tileCount = static_cast<std::uint32_t>(
        std::min<long long>(optional("tilecount", 0, kMaxGid, static_cast<long long>(r.columns) * r.rows), kMaxGid));
  }
  const auto& tiles = arrayField(ts, "tiles", "a tileset", path);
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    const lua::Value& tile = tiles[i];
    const auto id = content::wholeNumber(tile.field("id"), path, where + " tiles[" + std::to_string(i + 1) + "].id", 0,
                                         kMaxGid - r.firstIndex);
    lua::Value props = tileProperties(tile);
    if (!props.isNil()) r.tileProperties[r.firstIndex + static_cast<std::uint32_t>(id)] = std::move(props);
  }
}

// The layers to read, in order: those inside group layers stand in the group's place, as if they
// stood at the top; an invisible group hides all of its layers.
std::vector<const lua::Value*> flattenLayers(const std::vector<lua::Value>& top) {
  std::vector<const lua::Value*> out;
  std::vector<std::pair<const std::vector<lua::Value>*, std::size_t>> stack{{&top, 0}};
  while (!stack.empty()) {
    auto& [list, next] = stack.back();
    if (next == list->size()) {
      stack.pop_back();
      continue;
    }
    const lua::Value& layer = (*list)[next++];
    if (!isVisible(layer)) continue;
    if (textField(layer, "type") == "group") {
      if (layer.field("layers").isTable() && stack.size() < 64)
        stack.emplace_back(&layer.field("layers").asTable().array, 0);
      continue;
    }
    out.push_back(&layer);
  }
  return out;
}

}  // namespace

DecodedCell decodeCell(double value) {
  // A value that is no whole number in the 32-bit range is no cell (the loader refuses it before).
  if (!std::isfinite(value) || value < -2147483648.0 || value > 4294967295.0) return {};
  return decodeBits(cellBits(value));
}

std::optional<double> lastVersion() { return g_version; }

LoadedMap loadFile(lua::Runtime& rt, const std::string& path) {
  LoadedMap out;
  // Tile data comes packed: one number per cell, not one Value (the bulk of a map file).
  lua::ReadOptions read;
  read.packNumberListsFrom = kPackedCells;
  lua::TableChunk chunk = [&] {
    lua::Runtime::CollectionPause pause(rt);
    return rt.readTableFile(path, rt.newEmptyEnvironment(), "map", read);
  }();
  out.map = std::move(chunk.table);
  out.returned = chunk.returned;
  g_version = chunk.returned ? 0.8 : 0.71;

  const lua::Value& map = out.map;
  if (map.field("infinite").truthy()) raise(resource::texts::infiniteMap(path));
  const long long width = content::wholeNumber(map.field("width"), path, "width", 1, kMaxSide);
  const long long height = content::wholeNumber(map.field("height"), path, "height", 1, kMaxSide);
  if (width * height > kMaxCells)
    raise(path + ": a map of " + std::to_string(width) + " x " + std::to_string(height) + " cells is larger than " +
          std::to_string(kMaxCells) + " cells");
  const double tw =
      static_cast<double>(content::wholeNumber(map.field("tilewidth"), path, "tilewidth", 1, kMaxTileSize));
  const double th =
      static_cast<double>(content::wholeNumber(map.field("tileheight"), path, "tileheight", 1, kMaxTileSize));

  // Tileset ranges: each from its firstgid up to the next one's firstgid minus 1.
  std::vector<std::shared_ptr<TilesetRange>> ranges;
  for (const lua::Value& ts : arrayField(map, "tilesets", "the map", path)) {
    auto r = std::make_shared<TilesetRange>();
    readTileset(path, ts, *r);
    if (!ranges.empty()) ranges.back()->lastIndex = r->firstIndex - 1;
    ranges.push_back(std::move(r));
  }
  for (auto& r : ranges) out.tilesets.push_back(r);

  // The tileset of a tile id, or ranges.size() when none covers it. Neighbouring cells mostly
  // share a tileset: the last one found is tried first.
  std::size_t lastRange = 0;
  auto rangeOf = [&](std::uint32_t id) -> std::size_t {
    if (lastRange < ranges.size() && ranges[lastRange]->contains(id)) return lastRange;
    for (std::size_t i = 0; i < ranges.size(); ++i)
      if (ranges[i]->contains(id)) return lastRange = i;
    return ranges.size();
  };

  const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  for (const lua::Value* layerPtr : flattenLayers(arrayField(map, "layers", "the map", path))) {
    const lua::Value& layer = *layerPtr;
    const std::string kind = textField(layer, "type");
    if (kind == "tilelayer") {
      checkLayerForm(path, layer);
      arrayField(layer, "data", "a tile layer", path);
      const lua::Table& data = layer.field("data").asTable();
      const bool packed = !data.numbers.empty();
      const std::size_t cells = std::min(packed ? data.numbers.size() : data.array.size(), w * h);
      MapLayer ml;
      ml.name = textField(layer, "name");
      const lua::Value& opacity = layer.field("opacity");
      ml.opacity = opacity.isNumber() && std::isfinite(opacity.asNumber()) ? opacity.asNumber() : 1.0;
      ml.properties = layer.field("properties");
      // One pass checks each cell and writes it into its tileset's grid, made when the layer first
      // uses it. The file's first row is the map's top row; an empty cell is 0 in every grid. A bad
      // number is reported at once; a tile no tileset covers only once every cell is checked, so a
      // bad number anywhere is reported before it.
      std::vector<TilesetGrid> grids(ranges.size());
      std::optional<std::size_t> firstRotated;
      std::optional<std::uint32_t> unknownTile;
      for (std::size_t first = 0, fromTop = 0; first < cells; first += w, ++fromTop) {
        const std::size_t row = h - 1 - fromTop;  // from 0 for the bottom row
        const std::size_t across = std::min(w, cells - first);
        for (std::size_t col = 0; col < across; ++col) {
          const std::size_t i = first + col;
          const double n = packed ? data.numbers[i] : data.array[i].isNumber() ? data.array[i].asNumber() : NAN;
          if (n == 0) continue;  // most cells of a map are empty
          if (!(std::floor(n) == n && n >= -2147483648.0 && n <= 4294967295.0))
            raise(content::badNumber(layerWhere(path, layer), "cell " + std::to_string(i + 1),
                                     "a whole number from -2147483648 to 4294967295",
                                     packed ? lua::Value(n) : data.array[i]));
          const std::uint32_t bits = cellBits(n);
          if (!firstRotated && (bits & 0x20000000u)) firstRotated = i;
          const DecodedCell c = decodeBits(bits);
          if (c.id == 0 || unknownTile) continue;
          const std::size_t r = rangeOf(c.id);
          if (r == ranges.size()) {
            unknownTile = c.id;
            continue;
          }
          TilesetGrid& g = grids[r];
          if (!g.tileset) {
            g.tileset = ranges[r];
            g.data.assign(h, std::vector<std::uint32_t>(w, 0));
            g.xFlipData.assign(h, std::vector<bool>(w, false));
            g.yFlipData = g.xFlipData;
          }
          g.data[row][col] = c.id;
          if (c.flipX) g.xFlipData[row][col] = true;
          if (c.flipY) g.yFlipData[row][col] = true;
          const auto& props = ranges[r]->tileProperties;
          if (props.empty()) continue;
          if (auto p = props.find(c.id); p != props.end())
            out.propertyTiles.push_back(
                {out.map, tw * static_cast<double>(col), th * static_cast<double>(row), p->second});
        }
      }
      // The game draws no rotation: the tile is drawn unrotated, and the designer told once.
      if (firstRotated)
        eng::logLine(resource::texts::rotatedTiles(layerWhere(path, layer), static_cast<int>(*firstRotated % w) + 1,
                                                   static_cast<int>(*firstRotated / w) + 1));
      if (unknownTile) raise(resource::texts::noTilesetForTile(*unknownTile));
      // One grid per tileset the layer uses, in the order of the tilesets.
      for (TilesetGrid& g : grids)
        if (g.tileset) ml.data.push_back(std::move(g));
      out.layers.push_back(std::move(ml));
    } else if (kind == "objectgroup") {
      for (const lua::Value& o : arrayField(layer, "objects", "an object group", path)) out.objects.push_back(o);
    }
  }
  return out;
}

LoadedMap loadFile(const std::string& path) { return loadFile(flash::contentRuntime(), path); }

}  // namespace game::tiled
