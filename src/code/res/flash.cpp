#include "code/res/flash.hpp"

#include "code/context.hpp"
#include "code/error.hpp"
#include "code/res/resource_registry.hpp"
#include "engine/gfx/texture.hpp"
#include "lua/runtime.hpp"

namespace game::flash {

namespace {

const std::vector<lua::Value>& arrayOf(const lua::Value& table, const char* key, const std::string& fileName) {
  const lua::Value& v = table.field(key);
  if (!v.isTable()) raise(fileName + ": the deck table has no " + key);
  return v.asTable().array;
}

double num(const lua::Value& t, const char* key) { return t.field(key).asNumber(); }

}  // namespace

std::string folderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void buildDeck(eng::QuadListDeck& deck, const lua::Value& t, const std::string& fileName) {
  if (!t.isTable()) raise(fileName + ": a deck table is not a table");
  const auto& uvRects = arrayOf(t, "uvRects", fileName);
  deck.reserveUVQuads(uvRects.size());
  for (std::size_t k = 0; k < uvRects.size(); ++k) {
    const lua::Value& r = uvRects[k];
    const double x0 = num(r, "x0"), y0 = num(r, "y0"), x1 = num(r, "x1"), y1 = num(r, "y1");
    if (r.field("r").truthy())
      deck.setUVRotatedRect(k + 1, x0, y0, x1, y1);
    else
      deck.setUVRect(k + 1, x0, y0, x1, y1);
  }
  const auto& quads = arrayOf(t, "quads", fileName);
  deck.reserveQuads(quads.size());
  for (std::size_t k = 0; k < quads.size(); ++k) {
    const lua::Value& q = quads[k];
    if (!q.field("x0").isNil()) {
      deck.setRect(k + 1, num(q, "x0"), -num(q, "y0"), num(q, "x1"), -num(q, "y1"));
    } else {
      eng::QuadListDeck::Quad c;
      const char* names[4] = {"v0", "v1", "v2", "v3"};
      for (int i = 0; i < 4; ++i) {
        const lua::Value& v = q.field(names[i]);
        c[static_cast<std::size_t>(i)] = eng::Vec2{num(v, "x"), -num(v, "y")};
      }
      deck.setQuad(k + 1, c);
    }
  }
  const auto& prims = arrayOf(t, "prims", fileName);
  deck.reservePairs(prims.size());
  for (std::size_t k = 0; k < prims.size(); ++k)
    deck.setPair(k + 1, static_cast<std::size_t>(num(prims[k], "uv")), static_cast<std::size_t>(num(prims[k], "q")));
  const auto& sprites = arrayOf(t, "sprites", fileName);
  deck.reserveLists(sprites.size());
  for (std::size_t k = 0; k < sprites.size(); ++k)
    deck.setList(k + 1, static_cast<std::size_t>(num(sprites[k], "base")),
                 static_cast<std::size_t>(num(sprites[k], "size")));
}

std::vector<std::shared_ptr<eng::QuadListDeck>> loadSpriteDecks(lua::Runtime& rt, ResourceRegistry& registry,
                                                                const std::string& path) {
  const lua::TableChunk chunk = rt.readTableFile(path, rt.newContentEnvironment(), "");
  const lua::Value& file = chunk.table;
  const lua::Value& textureName = file.field("texture");
  if (!textureName.isString()) raise(path + ": the deck file names no texture");
  auto texture = registry.texture(folderOf(path) + textureName.asString());
  std::vector<std::shared_ptr<eng::QuadListDeck>> decks;
  for (const lua::Value& table : file.asTable().array) {
    auto deck = std::make_shared<eng::QuadListDeck>();
    buildDeck(*deck, table, path);
    deck->setTexture(texture);
    decks.push_back(std::move(deck));
  }
  return decks;
}

std::shared_ptr<eng::QuadListDeck> loadSpriteDeck(lua::Runtime& rt, ResourceRegistry& registry,
                                                  const std::string& path) {
  auto decks = loadSpriteDecks(rt, registry, path);
  return decks.empty() ? nullptr : decks.front();
}

std::vector<std::shared_ptr<eng::QuadListDeck>> loadSpriteDecks(const std::string& path) {
  return loadSpriteDecks(contentRuntime(), res(), path);
}

std::shared_ptr<eng::QuadListDeck> loadSpriteDeck(const std::string& path) {
  return loadSpriteDeck(contentRuntime(), res(), path);
}

FlipbookData readFlipbook(lua::Runtime& rt, const std::string& path) {
  FlipbookData d;
  d.file = rt.readTableFile(path, rt.newContentEnvironment(), "").table;
  const lua::Value& fps = d.file.field("fps");
  if (!fps.isNumber() || fps.asNumber() <= 0) raise(path + ": the flipbook has no fps");
  d.fps = fps.asNumber();
  const lua::Value& tex = d.file.field("texture");
  if (!tex.isString()) raise(path + ": the flipbook names no texture");
  d.texture = tex.asString();
  const lua::Value& frames = d.file.field("frames");
  if (!frames.isTable()) raise(path + ": the flipbook has no frames");
  for (const lua::Value& f : frames.asTable().array)
    d.frames.push_back({num(f, "start"), static_cast<unsigned>(num(f, "id"))});
  return d;
}

lua::Runtime& contentRuntime() {
  auto* c = GameContext::current();
  if (!c || !c->lua) raise("no content interpreter: the game context has no Lua runtime");
  return *c->lua;
}

}  // namespace game::flash
