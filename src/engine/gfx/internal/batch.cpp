#include "engine/gfx/internal/batch.hpp"

#include <cstddef>
#include <cstring>

#include "engine/gfx/internal/gl.hpp"
#include "engine/gfx/shader.hpp"
#include "engine/gfx/texture.hpp"

namespace eng {

namespace {
constexpr std::size_t kMaxQuads = 8192;  // 16-bit indices: 4 * 8192 vertices fit
// The vertex ring: flushes write one after another into one buffer, without waiting for the
// draws before them; only a flush that no longer fits starts the buffer afresh (orphaning it, so
// draws still pending keep their storage). Four full batches fit.
constexpr std::size_t kRingBytes = 4 * kMaxQuads * 4 * sizeof(Vertex);
}  // namespace

Batch::~Batch() {
  if (vao_ && generation_ == gl::contextGeneration()) {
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
  glBindVertexArray(vao_);
  std::vector<std::uint16_t> idx(kMaxQuads * 6);
  for (std::size_t q = 0; q < kMaxQuads; ++q) {
    const auto b = static_cast<std::uint16_t>(q * 4);
    const std::uint16_t tri[6] = {b, static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b + 2),
                                  b, static_cast<std::uint16_t>(b + 2), static_cast<std::uint16_t>(b + 3)};
    for (int k = 0; k < 6; ++k) idx[q * 6 + k] = tri[k];
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint16_t)), idx.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kRingBytes), nullptr, GL_STREAM_DRAW);
  ringOffset_ = 0;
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
  texture_ = nullptr;
  shader_ = nullptr;
  stateValid_ = false;
  drawable_ = false;
  stats_ = {};
}

bool Batch::setState(Texture* texture, Shader* shader, BlendMode blend, bool opaque) {
  if (stateValid_ && texture == texture_ && shader == shader_ && blend == blend_ && opaque == opaque_) return drawable_;
  flush();
  texture_ = texture, shader_ = shader, blend_ = blend, opaque_ = opaque;
  stateValid_ = true;
  drawable_ = texture && shader && !texture->empty();
  return drawable_;
}

void Batch::pushQuad(const Vertex v[4]) {
  if (!drawable_) return;
  if (vertices_.size() >= kMaxQuads * 4) flush();
  vertices_.insert(vertices_.end(), v, v + 4);
}

void Batch::flush() {
  if (vertices_.empty()) return;
  const std::size_t quads = vertices_.size() / 4;
  if (drawable_ && shader_->use() && texture_->bind()) {
    ensureBuffers();
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const std::size_t bytes = vertices_.size() * sizeof(Vertex);
    if (ringOffset_ + bytes > kRingBytes) {
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kRingBytes), nullptr, GL_STREAM_DRAW);
      ringOffset_ = 0;
    }
    // Unsynchronised: this range has not been drawn from since the buffer was last started afresh.
    void* dst = glMapBufferRange(GL_ARRAY_BUFFER, static_cast<GLintptr>(ringOffset_), static_cast<GLsizeiptr>(bytes),
                                 GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    if (dst) {
      std::memcpy(dst, vertices_.data(), bytes);
      glUnmapBuffer(GL_ARRAY_BUFFER);
    } else {
      glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(ringOffset_), static_cast<GLsizeiptr>(bytes),
                      vertices_.data());
    }
    if (attribBase_ != ringOffset_) pointAttributes(ringOffset_);
    ringOffset_ += bytes;
    if (opaque_)
      glDisable(GL_BLEND);
    else
      applyBlendMode(blend_);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_SHORT, nullptr);
    stats_.drawCalls++;
    stats_.quads += static_cast<int>(quads);
  }
  vertices_.clear();
}

}  // namespace eng
