// A small scene drawn headless to look at: a sky, a repeating ground grid, sprites from an atlas,
// a text box, a prop moved by hand each frame and a particle trail behind it. It writes
// out/engine-demo.png and checks only that the frame was drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/engine.hpp"
#include "engine/gfx/font_builder.hpp"
#include "engine/gfx/grid.hpp"
#include "engine/gfx/quad_deck.hpp"
#include "engine/gfx/quad_list_deck.hpp"
#include "engine/gfx/text_box.hpp"
#include "engine/gfx/texture.hpp"
#include "engine/gfx/tile_deck.hpp"
#include "engine/particles/particle_distance_emitter.hpp"
#include "engine/particles/particle_driver.hpp"
#include "engine/particles/particle_system.hpp"
#include "support/gfx_test_support.hpp"

namespace {

// Builds a scene from pictures made in code, runs it for sixty frames in a small window and saves
// the last one. Textures go into decks, decks into props and props into two layers, with the sky
// drawn before the world. In each frame the ball is placed first, then engine.frame() advances the
// particles that its emitter sheds, and then the renderer draws, so the trail keeps up with the
// ball. The window has to exist before the textures and the renderer. Numbered deck entries, grid
// rows and tiles count from 1.
std::shared_ptr<eng::Texture> gradientSky() {
  eng::Image img(4, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 4; ++x)
      img.set(x, y, static_cast<std::uint8_t>(60 + y), static_cast<std::uint8_t>(120 + y), 230, 255);
  return eng::Texture::fromImage(img);
}

// Two ground tiles (grass over soil, soil) and a house atlas (wall, roof) drawn in code.
std::shared_ptr<eng::Texture> groundTiles() {
  eng::Image img(64, 32);
  img.fillRect(0, 0, 32, 32, 120, 80, 40, 255);
  img.fillRect(0, 0, 32, 8, 60, 170, 60, 255);
  img.fillRect(32, 0, 64, 32, 110, 70, 35, 255);
  // Six specks of 3x3 pixels: x runs from 34 to 62 and y from 6 to 24, so they stay inside the
  // second tile.
  for (int i = 0; i < 6; ++i) img.fillRect(34 + i * 5, 6 + (i * 7) % 20, 37 + i * 5, 9 + (i * 7) % 20, 90, 60, 30, 255);
  auto t = eng::Texture::fromImage(img);
  // Blending between pixels would let the neighbouring tile bleed in along the shared edge.
  t->setFilter(eng::TextureFilter::Nearest);
  return t;
}

std::shared_ptr<eng::QuadListDeck> houseDeck() {
  eng::Image img(64, 64);
  img.fillRect(0, 0, 32, 32, 220, 190, 90, 255);   // straw wall
  img.fillRect(12, 14, 20, 32, 120, 70, 30, 255);  // door
  // A triangle that widens by two thirds of a pixel per row on each side of x = 48, from nothing
  // to 15 pixels, so it stays in the right half.
  for (int y = 0; y < 24; ++y)
    img.fillRect(32 + 16 - y * 16 / 24, 8 + y, 32 + 16 + y * 16 / 24, 9 + y, 200, 60, 40, 255);
  auto deck = std::make_shared<eng::QuadListDeck>();
  deck->setTexture(eng::Texture::fromImage(img));
  deck->reserveUVQuads(2);
  deck->setUVRect(1, 0, 0, 0.5, 0.5);
  // The top edge 0.125 is pixel row 8 of 64, where the roof's tip begins.
  deck->setUVRect(2, 0.5, 0.125, 1, 0.5);
  deck->reserveQuads(2);
  // The first corner is the upper one, as y grows upwards in the world while picture rows run
  // down. The wall hangs from y = 0 and the roof stands on that line, 8 units wider on each side.
  deck->setRect(1, -32, 0, 32, -64);
  deck->setRect(2, -40, 48, 40, 0);
  deck->reservePairs(2);
  deck->setPair(1, 1, 1);
  deck->setPair(2, 2, 2);
  deck->reserveLists(1);
  deck->setList(1, 1, 2);  // one picture: the wall with its roof on top
  return deck;
}

TEST(EngineDemo, DrawsASceneAndWritesItAsPng) {
  eng::Window* win = gfxtest::window(480, 320);
  ASSERT_NE(win, nullptr);
  eng::Engine engine;
  // With fixed steps, each engine.frame(1/60) below advances the scene by the same amount on any
  // machine.
  engine.clock().setMode(eng::StepMode::Fixed60);
  eng::ParticleDriver particles(engine);
  eng::Renderer renderer(win, &engine);
  renderer.setClearColor({0, 0, 0, 1});

  auto vp = std::make_shared<eng::Viewport>();
  vp->setSize(480, 320);
  // 960 by 640 world units on 480 by 320 pixels, so one pixel covers two units.
  vp->setScale(960, 640);
  auto camera = std::make_shared<eng::Transform>();
  auto sky = std::make_shared<eng::Layer>();
  sky->setViewport(vp);
  sky->setCamera(camera);
  sky->setParallax(0, 0);
  auto world = std::make_shared<eng::Layer>();
  world->setViewport(vp);
  world->setCamera(camera);

  auto skyDeck = std::make_shared<eng::QuadDeck>();
  skyDeck->setTexture(gradientSky());
  // Covers the whole view, with the upper edge first so that the darkest row of the gradient is at
  // the top.
  skyDeck->setRect(-480, 320, 480, -320);
  skyDeck->setUVRect(0, 0, 1, 1);
  auto skyProp = std::make_shared<eng::Prop>();
  skyProp->setDeck(skyDeck);
  sky->insertProp(skyProp);

  auto tiles = std::make_shared<eng::TileDeck>();
  tiles->setTexture(groundTiles());
  tiles->setSize(2, 1, 0.5, 1, 0, 0, 0.5, 1);
  auto grid = std::make_shared<eng::Grid>();
  grid->setSize(4, 3, 64, 64);
  // A cell holds a tile number with flip bits added by OR; the flips make one soil tile look less
  // regular.
  const std::uint32_t soil[] = {2, 2 | eng::Grid::FlipX, 2, 2 | eng::Grid::FlipY};
  const std::uint32_t grass[] = {1, 1, 1 | eng::Grid::FlipX, 1};
  grid->setRow(1, soil);
  grid->setRow(2, soil);
  // Row 3 is the top one, as rows count upwards, so the grass lies over the two soil rows.
  grid->setRow(3, grass);
  // The four cells span only 256 units, so the grid repeats sideways to fill the width of 960, but
  // not upwards into the sky.
  grid->setRepeat(true, false);
  auto ground = std::make_shared<eng::Prop>();
  ground->setDeck(tiles);
  ground->setGrid(grid);
  ground->setLoc(0, -320);
  world->insertProp(ground);

  auto house = houseDeck();
  for (int i = 0; i < 3; ++i) {
    auto h = std::make_shared<eng::Prop>();
    h->setDeck(house);
    // The ground's top is at -320 + 3 * 64 = -128. The wall hangs 64 below the prop's origin, so
    // the unscaled house stands exactly on the grass.
    h->setLoc(120 + i * 110, -128 + 64);
    h->setScl(1 + i * 0.2, 1 + i * 0.2);
    h->setPriority(2);
    if (i == 2) h->setColor(0.6f, 0.6f, 0.6f, 0.6f);  // faded
    world->insertProp(h);
  }

  std::string err;
  auto font = eng::buildFontFromTtf("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 36,
                                    " !,-.0123456789:?ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", &err);
  // Without this font file on the machine the test stops here with the reason, before the text box
  // gets an empty font.
  ASSERT_TRUE(font) << err;
  auto title = std::make_shared<eng::TextBox>();
  title->setFont(font);
  title->setRect(-400, -60, 400, 60);
  title->setAlignment(eng::HAlign::Center, eng::VAlign::Center);
  title->setText("Engine demo: <c:FF9>props<c>, a grid, <c:9F9>text<c> and particles");
  // Text lines run downwards while the world's y runs up, so the box is flipped to read upright.
  title->setScl(1, -1);
  title->setLoc(0, 240);
  title->setPriority(10);
  world->insertProp(title);

  // The moving prop: a ball flying in an arc, moved by hand each frame, with a trail.
  eng::Image ballImg(32, 32);
  // 15.5 is the middle of 32 pixels counted from 0, which keeps the disc symmetric.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if (std::hypot(x - 15.5, y - 15.5) < 15) ballImg.set(x, y, 120, 120, 130, 255);
  auto ballDeck = std::make_shared<eng::QuadDeck>();
  ballDeck->setTexture(eng::Texture::fromImage(ballImg));
  ballDeck->setRect(-24, -24, 24, 24);
  auto ball = std::make_shared<eng::Prop>();
  ball->setDeck(ballDeck);
  ball->setPriority(5);
  world->insertProp(ball);

  auto sparkDeck = std::make_shared<eng::QuadDeck>();
  sparkDeck->setTexture(eng::Texture::fromImage(gfxtest::solid(4, 4, 255, 220, 120)));
  sparkDeck->setRect(-6, -6, 6, 6);
  auto trailState = std::make_shared<eng::ParticleState>();
  trailState->setLifetime(0.8);
  // The look is worked out from the particle's age: over its 0.8 s it fades from 1 to 0, grows to
  // 2.5 times its size and makes half a turn.
  trailState->setRender([](eng::Particle& p) {
    auto& s = p.sprite(1);
    s.opacity = static_cast<float>(p.eased(1, 0));
    s.sx = s.sy = p.eased(1, 2.5);
    s.rot = p.eased(0, 180);
    s.glow = 0.7f;
  });
  auto trail = std::make_shared<eng::ParticleSystem>();
  // Room to spare: the ball covers roughly 500 units in one lifetime, which at one particle per 12
  // units is a little over 40 alive.
  trail->reserve(128, 0);
  trail->addState(trailState);
  trail->setDeck(sparkDeck);
  // Just below the ball's 5 and above the houses' 2, so the trail passes behind the ball but in
  // front of the houses.
  trail->setPriority(4);
  trail->start();
  particles.add(trail);
  world->insertProp(trail);
  auto emitter = std::make_shared<eng::ParticleDistanceEmitter>();
  emitter->setSystem(trail);
  emitter->setDistance(12);
  emitter->setAngle(0, 360);
  emitter->setMagnitude(20);
  // The emitter follows the ball's position, so moving the ball is what makes it emit.
  emitter->setParent(ball);
  emitter->start();
  particles.add(emitter);

  renderer.setRenderPasses({sky, world});
  for (int frame = 0; frame < 60; ++frame) {
    const double t = frame / 60.0;
    // An arc from the left: y peaks near 36 at t = 0.55 and falls again, while x goes from -420 to
    // 170.
    ball->setLoc(-420 + 600 * t, -80 + 420 * t - 380 * t * t);
    ball->setRot(-360 * t);
    engine.frame(1.0 / 60.0);
    renderer.drawFrame();
    // The last frame is not swapped, because a swap leaves the back buffer undefined and the
    // capture below needs that picture.
    if (frame < 59) win->swap();
  }
  EXPECT_GT(trail->liveCount(), 10u);
  EXPECT_GT(renderer.lastFrame().quads, 20);
  ASSERT_TRUE(renderer.capturePng("out/engine-demo.png"));
  EXPECT_TRUE(std::filesystem::exists("out/engine-demo.png"));
}

}  // namespace
