/*
 * Builds the camera fitter on the context's engine and registers it with the environment; its
 * clean-up part stops the fitter before the release is logged.
 */
#include "code/kinds/camera_fitter.hpp"

#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "code/log.hpp"
#include "engine/log.hpp"

namespace game {

CameraFitter::CameraFitter(eng::Engine& e) : eng::CameraFitter(e), Element("camera fitter") {
  addCleanUpPart([this] {
    eng::logLine("!! STOP !! THE !! FITTER !!");
    stop();
    log::res("cleanUp cameraFitter");
  });
}

std::shared_ptr<CameraFitter> makeCameraFitter(Environment& env) {
  return env.add(Element::make<CameraFitter>(*ctx().engine));
}

}  // namespace game
