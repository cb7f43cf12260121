/*
 * Builds the deck elements and a textured sprite, each with a clean-up part that logs its own
 * line. The factories finish setting an object up before env.add receives it. makeGfxQuad takes
 * its texture from the registry, whereas makeSpriteFromTexture goes straight to Texture::fromFile
 * and sets filter and wrap on the result.
 */
#include "code/kinds/gfx_kinds.hpp"

#include "code/elements/environment.hpp"
#include "code/log.hpp"
#include "code/res/resource_registry.hpp"
#include "code/res/resource_texts.hpp"
#include "engine/gfx/texture.hpp"

namespace game {

GfxQuadListDeck::GfxQuadListDeck() : Element("gfxQuadListDeck") {
  addCleanUpPart([] { log::res(resource::texts::kCleanUpGfxQuadListDeck); });
}

GfxQuad::GfxQuad() : Element("gfxQuad") {
  addCleanUpPart([this] {
    log::res(resource::texts::kCleanUpGfxQuad);
    // Lets go of the texture, after which getTextureSize has no value to give.
    setTexture(nullptr);
  });
}

std::optional<std::pair<int, int>> GfxQuad::getTextureSize() const {
  if (!texture()) return std::nullopt;
  return std::make_pair(texture()->width(), texture()->height());
}

DeckRemapper::DeckRemapper() : Element("deckRemapper") {
  addCleanUpPart([] { log::res(resource::texts::kCleanUpDeckRemapper); });
}

std::shared_ptr<GfxQuadListDeck> makeGfxQuadListDeck(Environment& env) {
  return env.add(Element::make<GfxQuadListDeck>());
}

std::shared_ptr<GfxQuad> makeGfxQuad(Environment& env, const std::optional<std::string>& texturePath, bool wrap) {
  auto q = Element::make<GfxQuad>();
  if (texturePath) {
    auto t = resTexture(*texturePath);
    if (wrap) t->setWrap(true);
    q->setTexture(std::move(t));
  }
  return env.add(q);
}

std::shared_ptr<DeckRemapper> makeDeckRemapper(Environment& env) { return env.add(Element::make<DeckRemapper>()); }

std::shared_ptr<Sprite> makeSpriteFromTexture(Environment& env, const std::string& path, double width, double height) {
  auto s = Element::make<Sprite>();
  auto texture = eng::Texture::fromFile(path);
  texture->setFilter(eng::TextureFilter::Linear);
  texture->setWrap(false);
  auto quad = std::make_shared<eng::QuadDeck>();
  // A texture that reports a size of zero takes the requested size, so that the ratios below do
  // not divide by zero.
  const double tw = texture->width() > 0 ? texture->width() : width;
  const double th = texture->height() > 0 ? texture->height() : height;
  // For 96 by 32 texels of a 128 by 64 texture, u ends at 0.75 and v at 0.5, and the quad spans
  // -48 to 48 by -16 to 16.
  quad->setUVRect(0, height / th, width / tw, 0);
  quad->setRect(-width / 2, -height / 2, width / 2, height / 2);
  quad->setTexture(std::move(texture));
  s->setDeck(quad);
  // The clean-up part belongs to the sprite itself, so capturing a shared pointer in it would make
  // the sprite own itself.
  Sprite* raw = s.get();
  s->addCleanUpPart([raw] {
    log::res(resource::texts::kCleanUpSpriteFromTexture);
    raw->setDeck(nullptr);
  });
  return env.add(s);
}

}  // namespace game
