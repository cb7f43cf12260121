#include "engine/gfx/renderer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/engine.hpp"
#include "engine/gfx/internal/draw_context.hpp"
#include "engine/gfx/internal/gl.hpp"
#include "engine/gfx/layer.hpp"
#include "engine/gfx/shader.hpp"
#include "engine/gfx/viewport.hpp"
#include "engine/gfx/window.hpp"
#include "engine/log.hpp"

namespace eng {

Renderer::Renderer(Window* window, Engine* engine)
    : window_(window), engine_(engine), defaultShader_(Shader::makeDefault()), batch_(std::make_unique<Batch>()) {
  if (engine_) engine_->setService<Renderer>(this);
}

Renderer::~Renderer() {
  if (engine_ && engine_->service<Renderer>() == this) engine_->setService<Renderer>(nullptr);
}

void Renderer::removeRenderPass(const Layer* layer) {
  passes_.erase(std::remove_if(passes_.begin(), passes_.end(), [&](const auto& l) { return l.get() == layer; }),
                passes_.end());
}

namespace {
// A viewport's GL rectangle (and scissor box): x, y, width, height, rows counted from the bottom.
struct GLBox {
  int x = 0, y = 0, w = 0, h = 0;
};

GLBox glBox(const Viewport* vp, int winW, int winH) {
  GLBox b{0, 0, winW, winH};
  if (vp) {
    const Rect& r = vp->pixelRect();
    b.x = static_cast<int>(std::lround(r.xMin()));
    b.w = static_cast<int>(std::lround(r.width()));
    b.h = static_cast<int>(std::lround(r.height()));
    b.y = winH - static_cast<int>(std::lround(r.yMin())) - b.h;  // GL counts rows from the bottom
  }
  return b;
}

PixelRect pixelRect(const Viewport* vp, int winW, int winH) {
  const GLBox b = glBox(vp, winW, winH);
  return {static_cast<double>(b.x), static_cast<double>(b.y), static_cast<double>(b.x + b.w),
          static_cast<double>(b.y + b.h)};
}
}  // namespace

void Renderer::drawFrame() {
  stats_ = {};
  // With drawing off nothing is walked: drawing changes no state the game reads.
  if (!drawing()) return;
  DrawContext dc;
  dc.defaultShader = defaultShader_.get();
  window_->makeCurrent();
  const int winW = window_->width(), winH = window_->height();

  // What the frame paints opaquely, from its last pass backwards: tiles it covers are skipped,
  // and a window covered whole needs no clearing.
  cover_.reset(winW, winH);
  for (std::size_t i = skipHidden_ ? passes_.size() : 0; i-- > 0;) {
    if (!passes_[i]) continue;
    dc.viewport = pixelRect(passes_[i]->viewport().get(), winW, winH);
    passes_[i]->planCover(dc, cover_);
  }

  batch_->begin();
  dc.batch = batch_.get();
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, winW, winH);
  if (!cover_.full()) {
    const Color c = clearColor();
    glClearColor(c.r, c.g, c.b, c.a);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glEnable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  const Viewport* current = nullptr;
  bool first = true;
  for (const auto& layer : passes_) {
    if (!layer) continue;
    stats_.layers++;
    if (first || layer->viewport().get() != current) {
      current = layer->viewport().get();
      const GLBox b = glBox(current, winW, winH);
      batch_->setViewport({b.x, b.y, b.w, b.h});
      first = false;
    }
    dc.viewport = pixelRect(current, winW, winH);
    layer->draw(dc);
  }
  batch_->finish();
  glDisable(GL_SCISSOR_TEST);
  stats_.drawCalls = batch_->stats().drawCalls;
  stats_.quads = batch_->stats().quads;
  stats_.fill = batch_->stats().fill;
  stats_.propsVisited = dc.propsVisited;
}

bool Renderer::capturePng(const std::string& path) {
  if (!window_) {
    logLine("capture: no window to read \"" + path + "\" from");
    return false;
  }
  window_->makeCurrent();
  // A screenshot: the screen has no transparency, so what a clear colour with alpha left
  // transparent is black on screen and opaque in the file.
  Image frame = window_->readPixels();
  for (std::size_t i = 3; i < frame.pixels.size(); i += 4) frame.pixels[i] = 255;
  std::string error;
  if (!savePng(frame, path, &error)) {
    logLine("capture: cannot write \"" + path + "\": " + error);
    return false;
  }
  return true;
}

}  // namespace eng
