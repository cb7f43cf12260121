#pragma once
// The Layer element: a 2D layer of the engine whose viewport is the game's main viewport.
#include "code/elements/element.hpp"

namespace game {

class Layer : public Element {
 public:
  Layer();
};

}  // namespace game
