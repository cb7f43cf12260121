#pragma once
// The Layer element: an engine 2D layer whose viewport is the game's main viewport when it is made.
#include <memory>

#include "code/elements/element.hpp"
#include "engine/gfx/layer.hpp"

namespace game {

class Environment;

class Layer : public eng::Layer, public Element {
 public:
  Layer();
  // The engine's, then the camera is recorded in `camera`.
  void setCamera(std::shared_ptr<eng::Transform> c) {
    eng::Layer::setCamera(c);
    camera = std::move(c);
  }
  std::shared_ptr<eng::Transform> camera;
};

// Makes a layer and registers it in env's current container.
std::shared_ptr<Layer> makeLayer(Environment& env);

}  // namespace game
