#pragma once
// `flash`: the sprite-deck loader, and the flipbook files that the FlashAnim mixin plays.
//
// A DeckTable (uvRects, quads, prims, sprites) becomes an engine quad-list deck: a picture with `r`
// set gets the atlas corners (x0, y0), (x0, y1), (x1, y1), (x1, y0), which draws it upright again;
// every quad's y is negated (files have y growing downward); prims pair a picture with a quad;
// sprites are runs of prims. Paths inside a file are relative to the file's folder.
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/quad_list_deck.hpp"
#include "lua/value.hpp"

namespace lua {
class Runtime;
}

namespace game {

class ResourceRegistry;
class GfxQuadListDeck;

namespace flash {

// The folder part of a path, up to and including its last "/" ("" when it has none).
std::string folderOf(const std::string& path);

// Fills a deck from a DeckTable (the texture is left to the caller). Raises on a malformed table.
void buildDeck(eng::QuadListDeck& deck, const lua::Value& deckTable, const std::string& fileName);

// One deck per numbered DeckTable of the sprite-deck file, in order, all on the atlas texture that
// the registry shares under the file's folder plus `texture`. A file that cannot be run raises the
// chunk loader's error.
std::vector<std::shared_ptr<eng::QuadListDeck>> loadSpriteDecks(lua::Runtime& rt, ResourceRegistry& registry,
                                                                const std::string& path);
std::shared_ptr<eng::QuadListDeck> loadSpriteDeck(lua::Runtime& rt, ResourceRegistry& registry,
                                                  const std::string& path);
// The same with the running game's interpreter and registry.
std::vector<std::shared_ptr<eng::QuadListDeck>> loadSpriteDecks(const std::string& path);
std::shared_ptr<eng::QuadListDeck> loadSpriteDeck(const std::string& path);

// What the flipbook player reads of a flipbook file.
struct FlipbookFrame {
  double start = 0;  // timeline frame (from 0) at which the picture is first shown
  unsigned id = 0;   // picture number in the file's deck
};

struct FlipbookData {
  lua::Value file;  // the file's table, as read
  double fps = 0;
  std::string texture;
  std::vector<FlipbookFrame> frames;
};

// Runs a flipbook file and reads its fps, texture and frames (raises on a malformed file).
FlipbookData readFlipbook(lua::Runtime& rt, const std::string& path);

// The interpreter content files run in: the running game's (raises when there is none).
lua::Runtime& contentRuntime();

}  // namespace flash

// A flipbook in the navigator's cache (`flashAnimTable`): the file and its deck, built once per
// file name until the navigator clears its stack.
struct FlipbookCacheEntry {
  flash::FlipbookData data;
  std::shared_ptr<GfxQuadListDeck> deck;
};

}  // namespace game
