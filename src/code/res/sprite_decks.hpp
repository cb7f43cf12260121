#pragma once
// The nineteen sprite decks of the `spritedeck` kind, by SpriteDeckName, each the first deck of its
// sprite-deck file; and the SD_ sprite indices that name the pictures inside them.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "code/res/resource_registry.hpp"

// The SD_ constants for C++, generated from the art manifests into the build tree.
#if __has_include("generated/sprite_indices.hpp")
#include "generated/sprite_indices.hpp"
#define PELLOQUIN_HAVE_SPRITE_INDICES 1
#endif

namespace eng {
class QuadListDeck;
}
namespace lua {
class Runtime;
}

namespace game {

struct SpriteDeckSpec {
  std::string_view name;
  std::string_view file;
};

inline constexpr std::array<SpriteDeckSpec, 20> kSpriteDecks = {{
    {"boards", "resources/PQLeaderboardDeck.fla.lua"},
    {"cheat", "resources/PQCheatDeck.fla.lua"},
    {"cheat2", "resources/PQCheatDeck2.fla.lua"},
    {"gameplay", "resources/PQGameplayDeck.fla.lua"},
    {"gameplay2", "resources/PQGameplayDeck2.fla.lua"},
    {"gameplayForest", "resources/PQGameplayDeckForest.fla.lua"},
    {"gameplayCave", "resources/PQGameplayDeckCave.fla.lua"},
    {"gameplayCity", "resources/PQGameplayDeckCity.fla.lua"},
    {"menu", "resources/PQMenuDeck.fla.lua"},
    {"menuMain", "resources/PQMenuMainDeck.fla.lua"},
    {"overworld", "resources/PQWorldMapDeck.fla.lua"},
    {"overworldMansion", "resources/PQWorldMapMansionDeck.fla.lua"},
    {"overworldStraw", "resources/PQWorldMapStrawDeck.fla.lua"},
    {"storePopup", "resources/PQStoreDeck.fla.lua"},
    {"worldSelect", "resources/PQWorldSelectDeck.fla.lua"},
    {"popUp", "resources/PQPopupDeck.fla.lua"},
    {"keyboard", "resources/PQKeyboardDeck.fla.lua"},
    {"itemStore", "resources/PQNewShop.fla.lua"},
    {"loading", "resources/PQLoadingDeck.fla.lua"},
    {"menuDialog", "resources/PQDialogDeck.fla.lua"},
}};

// The `spritedeck` kind's record of factories: each runs loadSpriteDeck of `flash` on its file with
// the running game's interpreter and registry.
std::map<std::string, ResourceFactory> spriteDeckFactories();

// res.spritedeck.<name> of the game's registry.
std::shared_ptr<eng::QuadListDeck> spriteDeck(const std::string& name);

// What the start stage does: registers the `font` and `spritedeck` kinds in the game's registry.
void registerFontsAndSpriteDecks();

inline constexpr std::string_view kSpriteIndicesFile = "resources/build/sprite-indices.lua";
// Defines the SD_ constants as globals of the interpreter from the generated index file; false
// (nothing defined) when the file is missing.
bool installSpriteIndices(lua::Runtime& rt, const std::string& path = std::string(kSpriteIndicesFile));

}  // namespace game
