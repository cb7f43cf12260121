/*
 * Builds a prop whose frame is centred on its own origin: a 100 by 40 field spans -50 to 50 in x
 * and -20 to 20 in y.
 */
#include "code/kinds/touch_field.hpp"

#include "code/elements/environment.hpp"
#include "code/log.hpp"

namespace game {

TouchField::TouchField(double w, double h) : Element("touch field") {
  setFrame(eng::Rect{-w / 2, -h / 2, w / 2, h / 2});
  addCleanUpPart([] { log::res("cleanUp touch field"); });
}

std::shared_ptr<TouchField> makeTouchField(Environment& env, double w, double h) {
  return env.add(Element::make<TouchField>(w, h));
}

}  // namespace game
