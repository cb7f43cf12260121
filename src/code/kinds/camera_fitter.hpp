#pragma once
// The CameraFitter element: the engine's camera fitter that keeps a set of anchors in view.
#include <memory>

#include "code/elements/element.hpp"
#include "engine/camera/camera_fitter.hpp"

namespace game {

class Environment;

class CameraFitter : public eng::CameraFitter, public Element {
 public:
  explicit CameraFitter(eng::Engine& e);
};

std::shared_ptr<CameraFitter> makeCameraFitter(Environment& env);

}  // namespace game
