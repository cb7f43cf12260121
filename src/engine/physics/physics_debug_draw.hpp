#pragma once
// A prop that draws a physics world the way the physics engine's own debug view sees it: every
// fixture's shape (filled faintly, outlined), in world units, coloured by its body's state. Put it
// on a layer with the play camera to see the level's bodies over the level.
#include <memory>

#include "engine/gfx/prop.hpp"

namespace eng {

class PhysicsWorld;
class Texture;

class PhysicsDebugDraw : public Prop {
 public:
  explicit PhysicsDebugDraw(std::weak_ptr<PhysicsWorld> world);
  ~PhysicsDebugDraw() override;
  void draw(DrawContext& dc) const override;
  void addCover(DrawContext&, CoverMask&) const override {}
  // Shapes drawn by the last draw.
  int shapesDrawn() const { return shapes_; }

 private:
  std::weak_ptr<PhysicsWorld> world_;
  std::shared_ptr<Texture> white_;
  mutable int shapes_ = 0;
};

}  // namespace eng
