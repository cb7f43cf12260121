#include "code/elements/layer_element.hpp"

#include "code/log.hpp"

namespace game {

Layer::Layer() : Element("layer") {
  addCleanUpPart([] { log::res("cleanUp layer"); });
}

}  // namespace game
