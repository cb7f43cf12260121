#pragma once
// The CameraAnchor element.
#include <memory>

#include "code/elements/element.hpp"
#include "engine/camera/camera_anchor.hpp"

namespace game {

class Environment;
class Layer;

// A camera anchor whose parent is a private transform: setLoc moves the private transform. Its
// rectangle is (-64, -64, 64, 64) when made, and it is off.
class CameraAnchor : public eng::CameraAnchor, public Element {
 public:
  explicit CameraAnchor(bool parented = false);
  void setLoc(double x, double y) { private_->setLoc(x, y); }
  eng::Vec2 getLoc() const { return private_->getLoc(); }
  void setOn(bool on) { on_ = on; }
  bool isOn() const { return on_; }
  // The anchor debug view: a picture on the layer that follows the anchor's place and rectangle
  // every frame, "resources/anchor-on.png" while the anchor is on and "resources/anchor-off.png"
  // while it is off. Made only by the developer's anchor switches.
  void showDebug(Environment& env, const std::shared_ptr<Layer>& layer);

 private:
  std::shared_ptr<eng::Transform> private_ = std::make_shared<eng::Transform>();
  bool on_ = false;
};

std::shared_ptr<CameraAnchor> makeCameraAnchor(Environment& env, bool parented = false);

}  // namespace game
