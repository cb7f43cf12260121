#pragma once
// The renderer: clears the frame with the clear colour and draws the render passes (an ordered
// list of layers, the first at the back) into the window. With drawing off, or without a window,
// drawFrame does nothing at all. Tiles that later opaque tiles hide whole are not drawn
// (CoverMask); what they hide in part is left unshaded by depth (Batch).
//
// Call order per frame: drawFrame(), then capturePng() if wanted, then the window's swap().
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/gfx/color.hpp"
#include "engine/gfx/cover_mask.hpp"

namespace eng {

class Batch;
class Engine;
class Layer;
class Shader;
class Window;

struct FrameStats {
  int layers = 0;
  int propsVisited = 0;
  int drawCalls = 0;
  int quads = 0;
  double fill = 0;  // pixels painted, overdraw counted again
};

class Renderer {
 public:
  // Registers itself as the engine's Renderer service when an engine is given.
  explicit Renderer(Window* window, Engine* engine = nullptr);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  void setRenderPasses(std::vector<std::shared_ptr<Layer>> layers) { passes_ = std::move(layers); }
  void addRenderPass(std::shared_ptr<Layer> layer) { passes_.push_back(std::move(layer)); }
  void removeRenderPass(const Layer* layer);
  void clearRenderPasses() { passes_.clear(); }
  const std::vector<std::shared_ptr<Layer>>& renderPasses() const { return passes_; }

  void setClearColor(const Color& c) { clearColor_ = c, clearNode_.reset(); }
  // The clear colour follows a node (read every frame) until setClearColor.
  void setClearColor(std::shared_ptr<ColorNode> node) { clearNode_ = std::move(node); }
  Color clearColor() const { return clearNode_ ? clearNode_->value() : clearColor_; }

  void setDrawing(bool on) { drawing_ = on; }
  bool drawing() const { return drawing_ && window_; }
  // Whether tiles wholly hidden under what later draws paint opaquely are left out (on unless
  // turned off; off, a frame draws every tile in view, which shows the same pixels).
  void setSkipHidden(bool on) { skipHidden_ = on; }
  const std::shared_ptr<Shader>& defaultShader() const { return defaultShader_; }

  void drawFrame();
  const FrameStats& lastFrame() const { return stats_; }
  // The batch, holding the last frame's runs and vertices until the next drawFrame.
  const Batch& batch() const { return *batch_; }
  // Writes the frame drawn so far as a PNG of the window's size; false (logged) on failure.
  bool capturePng(const std::string& path);

  Window* window() const { return window_; }

 private:
  Window* window_;
  Engine* engine_;
  std::vector<std::shared_ptr<Layer>> passes_;
  Color clearColor_{0, 0, 0, 1};
  std::shared_ptr<ColorNode> clearNode_;
  std::shared_ptr<Shader> defaultShader_;
  std::unique_ptr<Batch> batch_;
  CoverMask cover_;
  bool drawing_ = true;
  bool skipHidden_ = true;
  FrameStats stats_;
};

}  // namespace eng
