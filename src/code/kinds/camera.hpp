#pragma once
// The Camera element: a plain engine transform used as a layer's camera.
#include <memory>

#include "code/elements/element.hpp"
#include "engine/transform.hpp"

namespace game {

class Environment;

// A plain engine transform used as a layer's camera.
class Camera : public eng::Transform, public Element {
 public:
  Camera();
};

std::shared_ptr<Camera> makeCamera(Environment& env);

}  // namespace game
