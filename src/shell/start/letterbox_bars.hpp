#pragma once
// The letterbox bars: two opaque black quads on frameLayer that cover the device's screen outside
// the game's screen, above and below (horizontal) or left and right (vertical). They are made only
// when a letterbox flag is on, and every host leaves both off.
#include <memory>
#include <optional>

#include "code/context.hpp"
#include "engine/gfx/layer.hpp"
#include "engine/gfx/prop.hpp"
#include "engine/gfx/quad_deck.hpp"
#include "engine/gfx/texture.hpp"

namespace game {

struct LetterboxBars {
  std::shared_ptr<eng::Texture> texture;
  std::shared_ptr<eng::QuadDeck> quad1, quad2;
  std::shared_ptr<eng::Prop> bar1, bar2;
};

// The bars for the screen, inserted into the layer; none when neither letterbox flag is on. The
// texture is the plain white picture ("resources/white.png"), set to repeat.
std::optional<LetterboxBars> makeLetterboxBars(const Screen& screen, eng::Layer& frameLayer,
                                               const std::shared_ptr<eng::Texture>& white);

}  // namespace game
