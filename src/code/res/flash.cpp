/*
 * Turns the Lua tables of sprite-deck files into engine quad-list decks, and flipbook files into
 * plain frame data. A deck load runs the file, asks the registry for the one texture it names,
 * then has buildDeck fill a new deck from each numbered table in turn. The overloads that take
 * only a path supply the running game's interpreter and registry. Malformed input raises, and
 * number checks are given the field's place in the file, such as quads[3].v1.x.
 */
#include "code/res/flash.hpp"

#include "code/content/content_numbers.hpp"
#include "code/context.hpp"
#include "code/error.hpp"
#include "code/res/resource_registry.hpp"
#include "engine/gfx/texture.hpp"
#include "lua/runtime.hpp"

namespace game::flash {

namespace {

// The result refers into the table and copies nothing, so the table must outlive its use. A
// missing list raises, while an empty one passes and simply adds nothing to the deck.
const std::vector<lua::Value>& arrayOf(const lua::Value& table, const char* key, const std::string& fileName) {
  const lua::Value& v = table.field(key);
  if (!v.isTable()) raise(fileName + ": the deck table has no " + key);
  return v.asTable().array;
}

// The shift is done in long long because 1 << 31 does not fit a 32-bit int.
constexpr long long kMaxIndex = 1LL << 31;

// A coordinate of the deck: any finite number.
double num(const lua::Value& t, const char* key, const std::string& fileName, const std::string& where) {
  return content::finiteNumber(t.field(key), fileName, where + "." + key);
}
// An index or a count of the deck.
std::size_t index(const lua::Value& t, const char* key, const std::string& fileName, const std::string& where,
                  long long hi = kMaxIndex) {
  // The lower bound of 0 comes before the cast: as a std::size_t, -1 would turn into a huge index.
  return static_cast<std::size_t>(content::wholeNumber(t.field(key), fileName, where + "." + key, 0, hi));
}
// Places are named with Lua's numbering from 1: at("quads", 0) gives "quads[1]".
std::string at(const char* list, std::size_t k) { return std::string(list) + "[" + std::to_string(k + 1) + "]"; }

}  // namespace

std::string folderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Deck slots are numbered from 1, so element k of a C++ list goes to slot k + 1. The deck is
// filled in place, so a raise part of the way through leaves the earlier entries in it.
void buildDeck(eng::QuadListDeck& deck, const lua::Value& t, const std::string& fileName) {
  if (!t.isTable()) raise(fileName + ": a deck table is not a table");
  const auto& uvRects = arrayOf(t, "uvRects", fileName);
  deck.reserveUVQuads(uvRects.size());
  for (std::size_t k = 0; k < uvRects.size(); ++k) {
    const lua::Value& r = uvRects[k];
    const std::string w = at("uvRects", k);
    const double x0 = num(r, "x0", fileName, w), y0 = num(r, "y0", fileName, w), x1 = num(r, "x1", fileName, w),
                 y1 = num(r, "y1", fileName, w);
    if (r.field("r").truthy())
      deck.setUVRotatedRect(k + 1, x0, y0, x1, y1);
    else
      deck.setUVRect(k + 1, x0, y0, x1, y1);
  }
  const auto& quads = arrayOf(t, "quads", fileName);
  deck.reserveQuads(quads.size());
  for (std::size_t k = 0; k < quads.size(); ++k) {
    const lua::Value& q = quads[k];
    const std::string w = at("quads", k);
    // The presence of x0 alone picks the form: with it the quad is an upright rectangle of two
    // corners, without it the four corners v0 to v3 must all be there.
    if (!q.field("x0").isNil()) {
      deck.setRect(k + 1, num(q, "x0", fileName, w), -num(q, "y0", fileName, w), num(q, "x1", fileName, w),
                   -num(q, "y1", fileName, w));
    } else {
      eng::QuadListDeck::Quad c;
      const char* names[4] = {"v0", "v1", "v2", "v3"};
      for (int i = 0; i < 4; ++i) {
        const lua::Value& v = q.field(names[i]);
        const std::string wv = w + "." + names[i];
        // Only y changes sign: a corner at (5, 12) in the file becomes (5, -12) in the deck.
        c[static_cast<std::size_t>(i)] = eng::Vec2{num(v, "x", fileName, wv), -num(v, "y", fileName, wv)};
      }
      deck.setQuad(k + 1, c);
    }
  }
  const auto& prims = arrayOf(t, "prims", fileName);
  deck.reservePairs(prims.size());
  for (std::size_t k = 0; k < prims.size(); ++k)
    deck.setPair(k + 1, index(prims[k], "uv", fileName, at("prims", k)),
                 index(prims[k], "q", fileName, at("prims", k)));
  const auto& sprites = arrayOf(t, "sprites", fileName);
  deck.reserveLists(sprites.size());
  // A sprite draws at most every prim of the deck: a longer run is no picture, it is a hang.
  for (std::size_t k = 0; k < sprites.size(); ++k)
    deck.setList(k + 1, index(sprites[k], "base", fileName, at("sprites", k)),
                 index(sprites[k], "size", fileName, at("sprites", k), static_cast<long long>(prims.size())));
}

std::vector<std::shared_ptr<eng::QuadListDeck>> loadSpriteDecks(lua::Runtime& rt, ResourceRegistry& registry,
                                                                const std::string& path) {
  const lua::TableChunk chunk = rt.readTableFile(path, rt.newContentEnvironment(), "");
  const lua::Value& file = chunk.table;
  const lua::Value& textureName = file.field("texture");
  if (!textureName.isString()) raise(path + ": the deck file names no texture");
  // Fetched once, before the loop, so that all decks of the file share one texture. For
  // "a/menu.lua" with texture "menu.png" the key is "a/menu.png".
  auto texture = registry.texture(folderOf(path) + textureName.asString());
  std::vector<std::shared_ptr<eng::QuadListDeck>> decks;
  // The decks are the array part of the same table that carries `texture` as a named field.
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
  // A file with no numbered table gives null here, not an error. In a registry factory that
  // becomes an empty Resource, on which the lookup raises.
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
  if (!fps.isNumber()) raise(path + ": the flipbook has no fps");
  // The lower bound keeps out zero and negative rates, so one frame's duration, 1 / fps, is
  // finite.
  d.fps = content::numberWithin(fps, path, "fps", 1e-3, 1e6);
  const lua::Value& tex = d.file.field("texture");
  if (!tex.isString()) raise(path + ": the flipbook names no texture");
  d.texture = tex.asString();
  const lua::Value& frames = d.file.field("frames");
  if (!frames.isTable()) raise(path + ": the flipbook has no frames");
  const auto& list = frames.asTable().array;
  // The limit on id is the largest 32-bit value, so the cast to unsigned loses nothing.
  for (std::size_t k = 0; k < list.size(); ++k)
    d.frames.push_back({num(list[k], "start", path, at("frames", k)),
                        static_cast<unsigned>(index(list[k], "id", path, at("frames", k), 0xFFFFFFFFLL))});
  return d;
}

lua::Runtime& contentRuntime() {
  auto* c = GameContext::current();
  if (!c || !c->lua) raise("no content interpreter: the game context has no Lua runtime");
  return *c->lua;
}

}  // namespace game::flash
