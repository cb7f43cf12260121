#pragma once
// Deck elements: the quad-list deck (atlas sprites, flipbooks), the single-quad deck on a shared
// texture, the deck remapper (tile animation of maps), and the sprite on a texture of its own.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "code/elements/element.hpp"
#include "code/kinds/sprite.hpp"
#include "engine/gfx/deck_remapper.hpp"
#include "engine/gfx/quad_deck.hpp"
#include "engine/gfx/quad_list_deck.hpp"

namespace game {

class Environment;

class GfxQuadListDeck : public eng::QuadListDeck, public Element {
 public:
  GfxQuadListDeck();
};

// A single-quad deck; with a texture path it takes the registry's shared texture of that path and,
// with wrap, sets that texture to repeat (for every user of the texture). The caller sets the
// rectangle and texture coordinates.
class GfxQuad : public eng::QuadDeck, public Element {
 public:
  GfxQuad();
  // The texture's width and height in texels; no value without a texture.
  std::optional<std::pair<int, int>> getTextureSize() const;
};

class DeckRemapper : public eng::DeckRemapper, public Element {
 public:
  DeckRemapper();
};

std::shared_ptr<GfxQuadListDeck> makeGfxQuadListDeck(Environment& env);
std::shared_ptr<GfxQuad> makeGfxQuad(Environment& env, const std::optional<std::string>& texturePath = std::nullopt,
                                     bool wrap = false);
std::shared_ptr<DeckRemapper> makeDeckRemapper(Environment& env);
// A sprite whose deck is a quad of its own on a texture of its own (loaded directly, linear, no
// wrap): the top-left width by height texels of the image, centred on the sprite.
std::shared_ptr<Sprite> makeSpriteFromTexture(Environment& env, const std::string& path, double width, double height);

}  // namespace game
