/*
 * Builds a camera whose clean-up part only logs, and adds it to the given environment.
 */
#include "code/kinds/camera.hpp"

#include "code/elements/environment.hpp"
#include "code/log.hpp"

namespace game {

Camera::Camera() : Element("camera") {
  addCleanUpPart([] { log::res("cleanUp camera"); });
}

std::shared_ptr<Camera> makeCamera(Environment& env) { return env.add(Element::make<Camera>()); }

}  // namespace game
