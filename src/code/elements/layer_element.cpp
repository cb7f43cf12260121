#include "code/elements/layer_element.hpp"

#include "code/context.hpp"
#include "code/log.hpp"

namespace game {

Layer::Layer() : Element("layer") {
  if (auto* c = GameContext::current()) setViewport(c->viewport);
  addCleanUpPart([] { log::res("cleanUp layer"); });
}

}  // namespace game
