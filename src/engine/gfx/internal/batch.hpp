#pragma once
// The draw batch: textured quads streamed into one vertex buffer and drawn together. A frame's
// quads are recorded as runs that share a texture, shader, blend mode and viewport, and drawn
// when the frame is finished, all from one upload into a ring in one GL buffer.
//
// Runs drawn opaquely (blending off) go first, from the last to the first, each at a depth that
// grows with its place in the frame and writing it; every other run then follows in order, tested
// against that depth. A pixel an opaque run paints over later is then never shaded, down to the
// pixel (partly covered tiles too), while every pixel that shows is painted by the same draws in
// the same order as drawing in order: an opaque run's output does not depend on what lies below.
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
  double fill = 0;  // pixels the drawn quads cover inside their viewport, overlaps counted again
};

// A GL viewport (and scissor) box: rows counted from the bottom.
struct ViewportBox {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const ViewportBox&) const = default;
};

class Batch {
 public:
  Batch() = default;
  ~Batch();
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;

  // Starts a frame: forgets the runs and the GL state it believed current and zeroes the stats.
  void begin();
  // The viewport and scissor box of the quads pushed from now on.
  void setViewport(const ViewportBox& box) { viewport_ = box; }
  // False when the texture or shader cannot draw (then quads pushed until the next setState are
  // dropped). opaque: every quad until the next change is known to be drawn opaque, so blending
  // is off.
  bool setState(Texture* texture, Shader* shader, BlendMode blend, bool opaque = false);
  void pushQuad(const Vertex v[4]);
  // Draws the frame's runs (kept for runs() until the next begin). The colour buffer is cleared
  // (or wholly covered) before; the depth buffer is the batch's own.
  void finish();
  const BatchStats& stats() const { return stats_; }

  // A run of quads drawn with one state: quads [firstQuad, firstQuad + quads) of the frame.
  struct Run {
    Texture* texture;
    Shader* shader;
    BlendMode blend;
    bool opaque;
    ViewportBox viewport;
    std::size_t firstQuad, quads;
  };
  // The runs and vertices (four a quad) of the frame finished last, kept until the next begin:
  // what a frame drew, for tools that replay or inspect it.
  const std::vector<Run>& runs() const { return runs_; }
  const std::vector<Vertex>& vertices() const { return vertices_; }

 private:
  void ensureBuffers();
  // Points the vertex attributes at the vertices that start `base` bytes into the ring.
  void pointAttributes(std::size_t base);
  // Uploads the frame's vertices; the byte offset in the ring where they start.
  std::size_t upload();
  // Waits for the frames in flight that drew from ring bytes [begin, end) and forgets them.
  void waitForRange(std::size_t begin, std::size_t end);
  void forgetFences();
  // Draws one run (its quads last to first when `backwards`) at `depth`, if given.
  void drawRun(const Run& run, std::size_t base, bool backwards, const float* depth);
  std::vector<Vertex> vertices_;
  std::vector<Run> runs_;
  Texture* texture_ = nullptr;
  Shader* shader_ = nullptr;
  BlendMode blend_ = BlendMode::Normal;
  bool opaque_ = false;
  bool drawable_ = false;
  ViewportBox viewport_;
  unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
  std::size_t ringBytes_ = 0;   // the vertex ring's size
  std::size_t ringOffset_ = 0;  // where the next upload writes into it
  std::size_t attribBase_ = 0;  // where the attributes point now
  // The ring bytes each frame not known to be finished drew from, with the fence (a GLsync)
  // set after its draws.
  struct InFlight {
    std::size_t begin, end;
    void* fence;
  };
  std::vector<InFlight> inFlight_;
  int depthBits_ = 0;  // of the current context's framebuffer
  std::uint64_t generation_ = 0;
  // GL state set while finishing, to skip repeating it.
  ViewportBox glViewport_;
  bool glViewportSet_ = false;
  BatchStats stats_;
};

}  // namespace eng
