#pragma once
// A layer: props drawn through a viewport and a camera, in order of priority and then of insertion
// (the later over the earlier).
//
// Parallax scales the camera's location before it is applied: 0 keeps the layer fixed on screen,
// 1 moves it with the camera, above 1 faster than the camera. The camera's rotation and scale
// apply as they are.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/gfx/cover_mask.hpp"
#include "engine/transform.hpp"

namespace eng {

class Prop;
class Shader;
class Viewport;
struct DrawContext;

class Layer {
 public:
  void setViewport(std::shared_ptr<Viewport> v) { viewport_ = std::move(v); }
  const std::shared_ptr<Viewport>& viewport() const { return viewport_; }
  void setCamera(std::shared_ptr<Transform> c) { camera_ = std::move(c); }
  const std::shared_ptr<Transform>& camera() const { return camera_; }
  void setParallax(double px, double py) { parallaxX_ = px, parallaxY_ = py; }
  Vec2 parallax() const { return {parallaxX_, parallaxY_}; }
  // Draws the props that have no shader of their own.
  void setShader(std::shared_ptr<Shader> s) { shader_ = std::move(s); }

  // Inserting a prop already in the layer changes nothing (it keeps its place among equals).
  void insertProp(std::shared_ptr<Prop> prop);
  void removeProp(const Prop* prop);
  void clear() { entries_.clear(); }
  bool contains(const Prop* prop) const;
  std::size_t size() const { return entries_.size(); }
  // The props in drawing order.
  std::vector<std::shared_ptr<Prop>> props() const;

  // World of this layer (before camera) to clip space of its viewport.
  Affine worldToClip() const;
  // Window pixels (top-left origin) to this layer's world, and back.
  Vec2 wndToWorld(double wx, double wy) const;
  Vec2 worldToWnd(double x, double y) const;

  // Draws every prop in order. The renderer sets the viewport's GL rectangle before.
  void draw(DrawContext& dc);
  // Before drawing, from the last draw of the frame backwards: notes for each grid of the layer
  // what the draws after it cover (so draw skips its hidden cells), then adds what the layer
  // paints opaquely to the mask. dc.viewport must be this layer's.
  void planCover(DrawContext& dc, CoverMask& mask);

 private:
  struct Entry {
    std::shared_ptr<Prop> prop;
    std::uint64_t seq;
  };
  void sortIfNeeded();
  std::shared_ptr<Viewport> viewport_;
  std::shared_ptr<Transform> camera_;
  std::shared_ptr<Shader> shader_;
  double parallaxX_ = 1, parallaxY_ = 1;
  std::vector<Entry> entries_;
  // This frame's masks of what covers a grid prop: (entry index, prop, mask).
  struct Hidden {
    std::size_t index;
    const Prop* prop;
    CoverMask mask;
  };
  std::vector<Hidden> hidden_;
  std::uint64_t nextSeq_ = 0;
};

}  // namespace eng
