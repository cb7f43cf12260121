#include "code/kinds/camera_anchor.hpp"

#include "code/elements/environment.hpp"
#include "code/log.hpp"

namespace game {

CameraAnchor::CameraAnchor(bool) : Element("camera anchor") {
  eng::CameraAnchor::setParent(private_);
  setRect(-64, -64, 64, 64);
  setOn(false);
  addCleanUpPart([this] {
    log::res("cleanUp cameraAnchor");
    private_ = std::make_shared<eng::Transform>();
  });
}

std::shared_ptr<CameraAnchor> makeCameraAnchor(Environment& env, bool parented) {
  return env.add(Element::make<CameraAnchor>(parented));
}

}  // namespace game
