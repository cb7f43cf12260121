#pragma once
// The draw batch: textured quads streamed into one vertex buffer and drawn together, flushed when
// the texture, shader, blend mode or viewport changes, or when the buffer is full. Flushes fill a
// ring in one GL buffer, which is started afresh only when it is full.
#include <cstddef>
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
  // opaque: every quad until the next change is known to be drawn opaque, so blending is off.
  bool setState(Texture* texture, Shader* shader, BlendMode blend, bool opaque = false);
  void pushQuad(const Vertex v[4]);
  void flush();
  const BatchStats& stats() const { return stats_; }

 private:
  void ensureBuffers();
  // Points the vertex attributes at the vertices that start `base` bytes into the ring.
  void pointAttributes(std::size_t base);
  std::vector<Vertex> vertices_;
  Texture* texture_ = nullptr;
  Shader* shader_ = nullptr;
  BlendMode blend_ = BlendMode::Normal;
  bool opaque_ = false;
  bool stateValid_ = false;
  bool drawable_ = false;
  unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
  std::size_t ringOffset_ = 0;  // where the next flush writes into the vertex ring
  std::size_t attribBase_ = 0;  // where the attributes point now
  std::uint64_t generation_ = 0;
  BatchStats stats_;
};

}  // namespace eng
