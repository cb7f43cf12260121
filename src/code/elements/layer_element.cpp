/*
 * Makes layers that take the installed context's main viewport when constructed; with no context,
 * the constructor leaves the viewport unset.
 */
#include "code/elements/layer_element.hpp"

#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "code/log.hpp"

namespace game {

Layer::Layer() : Element("layer") {
  if (auto* c = GameContext::current()) setViewport(c->viewport);
  addCleanUpPart([] { log::res("cleanUp layer"); });
}

std::shared_ptr<Layer> makeLayer(Environment& env) { return env.add(Element::make<Layer>()); }

}  // namespace game
