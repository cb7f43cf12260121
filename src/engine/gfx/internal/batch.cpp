#include "engine/gfx/internal/batch.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/gfx/internal/gl.hpp"
#include "engine/gfx/shader.hpp"
#include "engine/gfx/texture.hpp"

namespace eng {

namespace {
constexpr std::size_t kMaxQuads = 8192;  // 16-bit indices: 4 * 8192 vertices fit one draw
// The vertex ring: frames write one after another into one buffer and wrap around to its start,
// keeping its storage: new storage costs the driver fresh pages, faulted in on every first write.
// Before a frame overwrites a range, the frames that drew from it are waited for (each leaves a
// fence); the ring holds at least three frames, so those are frames the window's swap has
// already waited for. Four frames of full batches fit; a frame of more than a third of the ring
// grows it.
constexpr std::size_t kRingBytes = 4 * kMaxQuads * 4 * sizeof(Vertex);
constexpr std::size_t kRingFrames = 3;
// Depth steps between runs, in units of the depth buffer's last bit, so that rounding to the
// buffer keeps every run's depth apart.
constexpr double kDepthStep = 4;

// The clip-space area of a quad inside the clip square: exact for one square to the screen, the
// whole area (beyond the square too) for a turned one.
double clipArea(const Vertex v[4]) {
  float x0 = v[0].x, x1 = v[0].x, y0 = v[0].y, y1 = v[0].y;
  double twice = 0;
  for (int i = 0; i < 4; ++i) {
    const Vertex &a = v[i], &b = v[(i + 1) % 4];
    twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    x0 = std::min(x0, a.x), x1 = std::max(x1, a.x), y0 = std::min(y0, a.y), y1 = std::max(y1, a.y);
  }
  const double area = std::abs(twice) / 2, box = static_cast<double>(x1 - x0) * (y1 - y0);
  if (box <= 0 || area < box * 0.999) return area;
  const double w = std::min(x1, 1.0f) - std::max(x0, -1.0f), h = std::min(y1, 1.0f) - std::max(y0, -1.0f);
  return w > 0 && h > 0 ? w * h : 0;
}
}  // namespace

Batch::~Batch() {
  if (vao_ && generation_ == gl::contextGeneration()) {
    forgetFences();
    GLuint bufs[2] = {vbo_, ibo_};
    glDeleteBuffers(2, bufs);
    GLuint vao = vao_;
    glDeleteVertexArrays(1, &vao);
  }
}

void Batch::ensureBuffers() {
  if (vao_ && generation_ == gl::contextGeneration()) return;
  GLuint vao = 0, bufs[2] = {0, 0};
  glGenVertexArrays(1, &vao);
  glGenBuffers(2, bufs);
  vao_ = vao, vbo_ = bufs[0], ibo_ = bufs[1];
  generation_ = gl::contextGeneration();
  inFlight_.clear();  // fences of a context that is gone
  glBindVertexArray(vao_);
  // The quads in order, then the same quads from the last to the first.
  std::vector<std::uint16_t> idx(2 * kMaxQuads * 6);
  for (std::size_t i = 0; i < 2 * kMaxQuads; ++i) {
    const std::size_t q = i < kMaxQuads ? i : 2 * kMaxQuads - 1 - i;
    const auto b = static_cast<std::uint16_t>(q * 4);
    const std::uint16_t tri[6] = {b, static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b + 2),
                                  b, static_cast<std::uint16_t>(b + 2), static_cast<std::uint16_t>(b + 3)};
    for (int k = 0; k < 6; ++k) idx[i * 6 + k] = tri[k];
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint16_t)), idx.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  ringBytes_ = kRingBytes;
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ringBytes_), nullptr, GL_STREAM_DRAW);
  ringOffset_ = 0;
  GLint bits = 0;
  glGetIntegerv(GL_DEPTH_BITS, &bits);
  depthBits_ = glGetError() == GL_NO_ERROR ? bits : 0;
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  pointAttributes(0);
}

void Batch::pointAttributes(std::size_t base) {
  auto at = [base](std::size_t field) { return reinterpret_cast<void*>(base + field); };
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, x)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, u)));
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, r)));
  attribBase_ = base;
}

void Batch::begin() {
  vertices_.clear();
  runs_.clear();
  texture_ = nullptr;
  shader_ = nullptr;
  drawable_ = false;
  glViewportSet_ = false;
  stats_ = {};
}

bool Batch::setState(Texture* texture, Shader* shader, BlendMode blend, bool opaque) {
  texture_ = texture, shader_ = shader, blend_ = blend, opaque_ = opaque;
  drawable_ = texture && shader && !texture->empty();
  return drawable_;
}

void Batch::pushQuad(const Vertex v[4]) {
  if (!drawable_) return;
  const std::size_t quad = vertices_.size() / 4;
  Run* run = runs_.empty() ? nullptr : &runs_.back();
  if (!run || run->texture != texture_ || run->shader != shader_ || run->blend != blend_ || run->opaque != opaque_ ||
      !(run->viewport == viewport_)) {
    runs_.push_back({texture_, shader_, blend_, opaque_, viewport_, quad, 0});
    run = &runs_.back();
  }
  run->quads++;
  vertices_.insert(vertices_.end(), v, v + 4);
  stats_.fill += clipArea(v) * viewport_.w * viewport_.h / 4;
}

std::size_t Batch::upload() {
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const std::size_t bytes = vertices_.size() * sizeof(Vertex);
  if (bytes * kRingFrames > ringBytes_) {
    // New storage, big enough; draws still pending keep the old.
    ringBytes_ = bytes * (kRingFrames + 1);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ringBytes_), nullptr, GL_STREAM_DRAW);
    ringOffset_ = 0;
    forgetFences();
  } else if (ringOffset_ + bytes > ringBytes_) {
    ringOffset_ = 0;
  }
  waitForRange(ringOffset_, ringOffset_ + bytes);
  // Unsynchronised: every frame that drew from this range is finished.
  void* dst = glMapBufferRange(GL_ARRAY_BUFFER, static_cast<GLintptr>(ringOffset_), static_cast<GLsizeiptr>(bytes),
                               GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
  if (dst) {
    std::memcpy(dst, vertices_.data(), bytes);
    glUnmapBuffer(GL_ARRAY_BUFFER);
  } else {
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(ringOffset_), static_cast<GLsizeiptr>(bytes),
                    vertices_.data());
  }
  const std::size_t base = ringOffset_;
  ringOffset_ += bytes;
  return base;
}

void Batch::waitForRange(std::size_t begin, std::size_t end) {
  auto overlaps = [&](const InFlight& f) { return f.begin < end && begin < f.end; };
  for (const InFlight& f : inFlight_)
    if (overlaps(f)) {
      // At most a second: a frame the driver never finishes is not waited for forever.
      glClientWaitSync(static_cast<GLsync>(f.fence), GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000);
      glDeleteSync(static_cast<GLsync>(f.fence));
    }
  inFlight_.erase(std::remove_if(inFlight_.begin(), inFlight_.end(), overlaps), inFlight_.end());
}

void Batch::forgetFences() {
  for (const InFlight& f : inFlight_) glDeleteSync(static_cast<GLsync>(f.fence));
  inFlight_.clear();
}

void Batch::drawRun(const Run& run, std::size_t base, bool backwards, const float* depth) {
  if (!run.shader->use() || !run.texture->bind()) return;
  glBindVertexArray(vao_);
  if (!glViewportSet_ || !(glViewport_ == run.viewport)) {
    glViewport(run.viewport.x, run.viewport.y, run.viewport.w, run.viewport.h);
    glScissor(run.viewport.x, run.viewport.y, run.viewport.w, run.viewport.h);
    glViewport_ = run.viewport, glViewportSet_ = true;
  }
  if (depth) glDepthRangef(*depth, *depth);
  if (run.opaque)
    glDisable(GL_BLEND);
  else
    applyBlendMode(run.blend);
  // Draws of at most kMaxQuads, each with the attributes pointed at its first vertex.
  const std::size_t chunks = (run.quads + kMaxQuads - 1) / kMaxQuads;
  for (std::size_t k = 0; k < chunks; ++k) {
    const std::size_t chunk = backwards ? chunks - 1 - k : k;
    const std::size_t first = chunk * kMaxQuads, n = std::min(kMaxQuads, run.quads - first);
    const std::size_t at = base + (run.firstQuad + first) * 4 * sizeof(Vertex);
    if (attribBase_ != at) pointAttributes(at);
    // Backwards: the last n entries of the reversed indices name quads n - 1 down to 0.
    const std::size_t index = backwards ? (2 * kMaxQuads - n) * 6 : 0;
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(n * 6), GL_UNSIGNED_SHORT,
                   reinterpret_cast<void*>(index * sizeof(std::uint16_t)));
    stats_.drawCalls++;
    stats_.quads += static_cast<int>(n);
  }
}

void Batch::finish() {
  if (runs_.empty()) return;
  ensureBuffers();
  const std::size_t base = upload();
  const bool anyOpaque = std::any_of(runs_.begin(), runs_.end(), [](const Run& r) { return r.opaque; });
  const double unit = depthBits_ > 0 ? 1.0 / static_cast<double>((1u << std::min(depthBits_, 24)) - 1) : 0;
  const bool layered = anyOpaque && depthBits_ >= 16 && static_cast<double>(runs_.size() + 1) * kDepthStep * unit < 1;
  if (layered) {
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearDepthf(0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_GREATER);
  }
  auto depthOf = [&](std::size_t i) { return static_cast<float>(static_cast<double>(i + 1) * kDepthStep * unit); };
  if (layered)
    for (std::size_t i = runs_.size(); i-- > 0;)
      if (runs_[i].opaque) {
        const float d = depthOf(i);
        drawRun(runs_[i], base, true, &d);
      }
  if (layered) glDepthMask(GL_FALSE);
  for (std::size_t i = 0; i < runs_.size(); ++i) {
    if (layered && runs_[i].opaque) continue;
    const float d = depthOf(i);
    drawRun(runs_[i], base, false, layered ? &d : nullptr);
  }
  if (layered) {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthRangef(0, 1);
  }
  // Frames finish in order: the oldest ones already done need no waiting for, nor their fences.
  std::size_t done = 0;
  while (done < inFlight_.size() &&
         glClientWaitSync(static_cast<GLsync>(inFlight_[done].fence), 0, 0) != GL_TIMEOUT_EXPIRED)
    glDeleteSync(static_cast<GLsync>(inFlight_[done++].fence));
  inFlight_.erase(inFlight_.begin(), inFlight_.begin() + static_cast<std::ptrdiff_t>(done));
  if (GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0))
    inFlight_.push_back({base, base + vertices_.size() * sizeof(Vertex), fence});
}

}  // namespace eng
