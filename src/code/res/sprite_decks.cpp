/*
 * Registers the sprite decks and fonts with the game's registry, and loads the sprite index
 * constants into an interpreter. Decks are read only when first asked for.
 */
#include "code/res/sprite_decks.hpp"

#include <filesystem>

#include "code/res/flash.hpp"
#include "code/res/fonts.hpp"
#include "engine/gfx/quad_list_deck.hpp"
#include "lua/runtime.hpp"

namespace game {

std::map<std::string, ResourceFactory> spriteDeckFactories() {
  std::map<std::string, ResourceFactory> out;
  for (const auto& spec : kSpriteDecks) {
    std::string file(spec.file);
    out[std::string(spec.name)] = [file] { return Resource::of(flash::loadSpriteDeck(file)); };
  }
  return out;
}

std::shared_ptr<eng::QuadListDeck> spriteDeck(const std::string& name) {
  return res().get<eng::QuadListDeck>("spritedeck", name);
}

void registerFontsAndSpriteDecks() {
  // Two calls, because a name already registered ends its call: an existing `font` kind must not
  // keep `spritedeck` out.
  resources({{"font", fontFactories()}});
  resources({{"spritedeck", spriteDeckFactories()}});
}

bool installSpriteIndices(lua::Runtime& rt, const std::string& path) {
  if (!std::filesystem::exists(path)) return false;
  rt.runFile(path, rt.globals());
  return true;
}

}  // namespace game
