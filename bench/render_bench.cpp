// Frame cost of a scene of 2,000 props on one layer, drawn (headless GL, software rasteriser), and
// of 16,000 tiny sprites against raw GL draws of the same quads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "engine/gfx/internal/batch.hpp"
#include "engine/gfx/internal/gl.hpp"
#include "engine/gfx/layer.hpp"
#include "engine/gfx/prop.hpp"
#include "engine/gfx/quad_list_deck.hpp"
#include "engine/gfx/renderer.hpp"
#include "engine/gfx/shader.hpp"
#include "engine/gfx/texture.hpp"
#include "engine/gfx/viewport.hpp"
#include "engine/gfx/window.hpp"
#include "support/tiny_sprites.hpp"

namespace {

constexpr int kProps = 2000;

// Two thousand props that share one deck and texture, so what varies between them is place, angle,
// priority and which of four list entries they show. The layer is what gets drawn; `props` keeps
// the same objects in insertion order so that `move` can reach them.
struct Scene {
  std::shared_ptr<eng::Layer> layer = std::make_shared<eng::Layer>();
  std::vector<std::shared_ptr<eng::Prop>> props;

  Scene() {
    // Every texel gets its own colour: x * 4 and y * 4 reach at most 252, which still fits a byte.
    eng::Image atlas(64, 64);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        atlas.set(x, y, static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 4), 128, 255);
    auto deck = std::make_shared<eng::QuadListDeck>();
    deck->setTexture(eng::Texture::fromImage(atlas));
    // The four tables are sized before they are filled, and their entries count from 1.
    deck->reserveUVQuads(4);
    deck->reserveQuads(4);
    deck->reservePairs(4);
    deck->reserveLists(4);
    for (int i = 1; i <= 4; ++i) {
      // The division is an integer one, so the cells fall on a 2 by 2 grid: i = 4 gives u = 0.5
      // and v = 3 / 2 * 0.5 = 0.5, the last quarter of the atlas.
      const double u = (i - 1) % 2 * 0.5, v = (i - 1) / 2 * 0.5;
      deck->setUVRect(static_cast<std::size_t>(i), u, v, u + 0.5, v + 0.5);
      deck->setRect(static_cast<std::size_t>(i), -16, 16, 16, -16);
      // Pair i joins UV rectangle i with rectangle i, and list i is that single pair, so a prop's
      // index picks one quarter of the atlas.
      deck->setPair(static_cast<std::size_t>(i), static_cast<std::size_t>(i), static_cast<std::size_t>(i));
      deck->setList(static_cast<std::size_t>(i), static_cast<std::size_t>(i), 1);
    }
    auto vp = std::make_shared<eng::Viewport>();
    // 960 by 640 units over 480 by 320 pixels is two units a pixel, so a 32-unit quad covers 16
    // pixels a side before it is turned.
    vp->setSize(480, 320);
    vp->setScale(960, 640);
    layer->setViewport(vp);
    for (int i = 0; i < kProps; ++i) {
      auto p = std::make_shared<eng::Prop>();
      p->setDeck(deck);
      p->setIndex(static_cast<unsigned>(i % 4 + 1));
      // Scatters the props the same way on every run: x stays within -480 to 479 and y within -320
      // to 319. Prop 30 lands at 1110 % 960 - 480 = -330 and 1590 % 640 - 320 = -10. The pattern
      // repeats after 1,920 props, so the last 80 sit on the first 80 at other angles.
      p->setLoc((i * 37) % 960 - 480, (i * 53) % 640 - 320);
      p->setRot(i % 360);
      p->setPriority(i % 7);
      layer->insertProp(p);
      props.push_back(p);
    }
  }
  // Something moves every frame, as in play.
  void move(int frame) {
    // Turns one prop in ten, 200 in all. The angle is set outright from the frame number, so it
    // doesn't build up from call to call.
    for (std::size_t i = 0; i < props.size(); i += 10) props[i]->setRot(frame + static_cast<double>(i));
  }
};

void BM_FrameDrawing(benchmark::State& state) {
  // Declared before the scene and the renderer, so it is destroyed after both.
  auto window = eng::Window::open({480, 320, "bench", true});
  if (!window) {
    state.SkipWithError("no GL window");
    return;
  }
  Scene scene;
  eng::Renderer renderer(window.get());
  renderer.addRenderPass(scene.layer);
  int frame = 0;
  for (auto _ : state) {
    scene.move(frame++);
    renderer.drawFrame();
    window->swap();
  }
  // These describe the last frame alone, not a sum over the iterations.
  state.counters["drawCalls"] = renderer.lastFrame().drawCalls;
  state.counters["quads"] = renderer.lastFrame().quads;
}
BENCHMARK(BM_FrameDrawing)->Unit(benchmark::kMillisecond);

// 16,000 tiny sprites (4 by 4 pixels, one texture) drawn by the renderer, against the same
// quads drawn with raw GL in the same run: their vertices built once, uploaded into a buffer
// orphaned for each frame and drawn with the batch's own shader and index buffer in as few draws
// (the counter `ratio`; every frame of each timed alternately, so load falls on both alike).
void BM_TinySpritesAgainstRawGL(benchmark::State& state) {
  using namespace benchsupport;
  auto window = eng::Window::open({kTinyWindowW, kTinyWindowH, "bench", true});
  if (!window) {
    state.SkipWithError("no GL window");
    return;
  }
  TinySprites sprites;
  const auto& deck = sprites.deck;
  eng::Renderer renderer(window.get());
  renderer.addRenderPass(sprites.layer);
  renderer.drawFrame();  // builds the shader and uploads the texture
  window->swap();

  // The raw copy: the same quads, built once.
  std::vector<eng::Vertex> verts;
  for (int i = 0; i < kTinySprites; ++i) {
    // Positions are in clip space, -1 to 1 across the window, as the batch's own vertices are, so
    // the same shader takes them.
    const float x = static_cast<float>(tinySpriteX(i) / (kTinyWindowW / 2)),
                y = static_cast<float>(tinySpriteY(i) / (kTinyWindowH / 2));
    const float dx = static_cast<float>(kTinyHalfSize / (kTinyWindowW / 2)),
                dy = static_cast<float>(kTinyHalfSize / (kTinyWindowH / 2));
    const eng::Vertex q[4] = {{x - dx, y - dy, 0, 1, 1, 1, 1, 1},
                              {x + dx, y - dy, 1, 1, 1, 1, 1, 1},
                              {x + dx, y + dy, 1, 0, 1, 1, 1, 1},
                              {x - dx, y + dy, 0, 0, 1, 1, 1, 1}};
    verts.insert(verts.end(), q, q + 4);
  }
  GLuint vao = 0, vbo = 0, ibo = 0;
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  glGenBuffers(1, &ibo);
  glBindVertexArray(vao);
  // A block of 8,192 quads has 32,768 vertices, so its highest index, 32,767, fits 16 bits.
  std::vector<std::uint16_t> idx(8192 * 6);
  for (std::size_t q = 0; q < 8192; ++q) {
    const auto b = static_cast<std::uint16_t>(q * 4);
    // Two triangles sharing the diagonal from corner 0 to corner 2: quad 1 becomes 4, 5, 6 and 4,
    // 6, 7.
    const std::uint16_t t[6] = {b, static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b + 2),
                                b, static_cast<std::uint16_t>(b + 2), static_cast<std::uint16_t>(b + 3)};
    std::copy(t, t + 6, idx.begin() + static_cast<std::ptrdiff_t>(q * 6));
  }
  // The vertex array remembers this binding and the enabled attributes, so it has to be bound
  // first; `rawFrame` then gets the indices back by binding the array alone.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 2), idx.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  for (int a = 0; a < 3; ++a) glEnableVertexAttribArray(static_cast<GLuint>(a));
  // Binds its shader, texture and buffers anew each time, because the renderer draws between two
  // raw frames. It sets no blending or viewport and draws with whatever the renderer left.
  auto rawFrame = [&] {
    glClear(GL_COLOR_BUFFER_BIT);
    renderer.defaultShader()->use();
    deck->texture()->bind();
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(eng::Vertex)), verts.data(),
                 GL_STREAM_DRAW);
    // Indices start again at 0 for each block, so the attribute pointers move instead. 16,000
    // quads take two draws, of 8,192 and 7,808.
    for (std::size_t first = 0; first < verts.size() / 4; first += 8192) {
      const std::size_t n = std::min<std::size_t>(8192, verts.size() / 4 - first);
      const std::size_t base = first * 4 * sizeof(eng::Vertex);
      // Each pointer captures the buffer bound at the time of the call, so `vbo` must be bound by
      // now. Position starts at byte 0 of a vertex, texture coordinates at 8 and colour at 16.
      glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(eng::Vertex), reinterpret_cast<void*>(base));
      glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(eng::Vertex), reinterpret_cast<void*>(base + 8));
      glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(eng::Vertex), reinterpret_cast<void*>(base + 16));
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(n * 6), GL_UNSIGNED_SHORT, nullptr);
    }
  };
  using Clock = std::chrono::steady_clock;
  double game = 0, raw = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    renderer.drawFrame();
    window->swap();
    // One reading ends the renderer's share and starts the raw one; each share includes its own
    // swap.
    const auto t1 = Clock::now();
    rawFrame();
    window->swap();
    const auto t2 = Clock::now();
    game += std::chrono::duration<double>(t1 - t0).count();
    raw += std::chrono::duration<double>(t2 - t1).count();
  }
  // Runs while the window, and with it the GL context, is still open.
  glDeleteBuffers(1, &vbo);
  glDeleteBuffers(1, &ibo);
  glDeleteVertexArrays(1, &vao);
  const double n = static_cast<double>(state.iterations());
  state.counters["game_ms"] = game / n * 1e3;
  state.counters["raw_ms"] = raw / n * 1e3;
  state.counters["ratio"] = raw > 0 ? game / raw : 0;
  state.counters["drawCalls"] = renderer.lastFrame().drawCalls;
}
BENCHMARK(BM_TinySpritesAgainstRawGL)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
