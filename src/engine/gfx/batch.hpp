#pragma once
// The draw batch: textured quads streamed into one vertex buffer and drawn together, flushed when
// the texture, shader, blend mode or viewport changes, or when the buffer is full.
#include <cstdint>
#include <vector>

#include "engine/gfx/blend_mode.hpp"
#include "engine/gfx/color.hpp"

namespace eng {

class Texture;
class Shader;

struct Vertex {
  float x, y;  // clip space
  float u, v;
  float r, g, b, a;  // premultiplied
};

struct BatchStats {
  int drawCalls = 0;
  int quads = 0;
};

class Batch {
 public:
  Batch() = default;
  ~Batch();
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;

  // Starts a frame: forgets the GL state it believed current and zeroes the stats.
  void begin();
  // Flushes when the state differs from the batch's; false when the texture or shader cannot draw
  // (then quads pushed until the next setState are dropped).
  bool setState(Texture* texture, Shader* shader, BlendMode blend);
  void pushQuad(const Vertex v[4]);
  void flush();
  const BatchStats& stats() const { return stats_; }

 private:
  void ensureBuffers();
  std::vector<Vertex> vertices_;
  Texture* texture_ = nullptr;
  Shader* shader_ = nullptr;
  BlendMode blend_ = BlendMode::Normal;
  bool stateValid_ = false;
  bool drawable_ = false;
  unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
  std::uint64_t generation_ = 0;
  BatchStats stats_;
};

}  // namespace eng
