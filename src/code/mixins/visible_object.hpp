#pragma once
// VisibleObject: visibility is layer membership. setLayer moves the prop to a layer (inserting shows
// it whatever the flag says); setVisible records the flag and inserts or removes the prop.
#include <memory>
#include <optional>

#include "engine/gfx/prop.hpp"

namespace game {

class Layer;

class VisibleObject {
 public:
  explicit VisibleObject(eng::Prop& prop) : prop_(&prop) {}
  virtual ~VisibleObject() = default;
  VisibleObject(const VisibleObject&) = delete;
  VisibleObject& operator=(const VisibleObject&) = delete;

  void setLayer(const std::shared_ptr<Layer>& layer);
  std::shared_ptr<Layer> getLayer() const { return layer_.lock(); }
  // Virtual so that a group passes the call to each child's own operation (a tile map shows or
  // hides its map prop, a group its children).
  virtual void setVisible(bool visible);
  // The recorded flag: true when made, no value after a clean-up until the next setVisible.
  std::optional<bool> isVisible() const { return visibleFlag_; }
  void cleanUpVisible();

 private:
  eng::Prop* prop_;
  std::weak_ptr<Layer> layer_;
  std::optional<bool> visibleFlag_ = true;
};

}  // namespace game
