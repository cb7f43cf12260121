#include "engine/gfx/renderer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/engine.hpp"
#include "engine/gfx/draw_context.hpp"
#include "engine/gfx/gl.hpp"
#include "engine/gfx/layer.hpp"
#include "engine/gfx/shader.hpp"
#include "engine/gfx/viewport.hpp"
#include "engine/gfx/window.hpp"
#include "engine/log.hpp"

namespace eng {

Renderer::Renderer(Window* window, Engine* engine)
    : window_(window), engine_(engine), defaultShader_(Shader::makeDefault()) {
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
void setGLViewport(const Viewport* vp, int winW, int winH) {
  int x = 0, y = 0, w = winW, h = winH;
  if (vp) {
    const Rect& r = vp->pixelRect();
    x = static_cast<int>(std::lround(r.xMin()));
    w = static_cast<int>(std::lround(r.width()));
    h = static_cast<int>(std::lround(r.height()));
    y = winH - static_cast<int>(std::lround(r.yMin())) - h;  // GL counts rows from the bottom
  }
  glViewport(x, y, w, h);
  glScissor(x, y, w, h);
}
}  // namespace

void Renderer::drawFrame() {
  stats_ = {};
  const bool draw = drawing();
  DrawContext dc;
  dc.defaultShader = defaultShader_.get();
  if (draw) {
    window_->makeCurrent();
    batch_.begin();
    dc.batch = &batch_;
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, window_->width(), window_->height());
    const Color c = clearColor();
    glClearColor(c.r, c.g, c.b, c.a);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
  }
  const Viewport* current = nullptr;
  bool first = true;
  for (const auto& layer : passes_) {
    if (!layer) continue;
    stats_.layers++;
    if (draw && (first || layer->viewport().get() != current)) {
      batch_.flush();
      current = layer->viewport().get();
      setGLViewport(current, window_->width(), window_->height());
      first = false;
    }
    layer->draw(dc);
  }
  if (draw) {
    batch_.flush();
    glDisable(GL_SCISSOR_TEST);
    stats_.drawCalls = batch_.stats().drawCalls;
    stats_.quads = batch_.stats().quads;
  }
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
