#pragma once
// The title screen's idling figures: "menu-pig" (an animated pig that fidgets out of step with the
// others: a wait of 1 to 2.5 s, then a short or a long clip) and "menu-wolf" (a panting wolf).
#include <memory>

#include "code/elements/layer_element.hpp"
#include "code/kinds/sprite.hpp"

namespace game {

class Environment;

struct MenuFigureDef {
  std::shared_ptr<Layer> layer;
  double x = 0, y = 0;
};

std::shared_ptr<Sprite> loadMenuPig(Environment& env, const MenuFigureDef& def);
std::shared_ptr<Sprite> loadMenuWolf(Environment& env, const MenuFigureDef& def);

}  // namespace game
