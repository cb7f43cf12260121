// Particle systems: bursts that live out their states, forces and registers across states,
// capacity, timed and distance emitters driven by the engine's step, and a rendered burst.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/engine.hpp"
#include "engine/gfx/texture.hpp"
#include "engine/gfx/tile_deck.hpp"
#include "engine/particles/particle_distance_emitter.hpp"
#include "engine/particles/particle_driver.hpp"
#include "engine/particles/particle_emitter.hpp"
#include "engine/particles/particle_system.hpp"
#include "support/gfx_test_support.hpp"

namespace {

constexpr double kDt = 1.0 / 60.0;

std::shared_ptr<eng::ParticleSystem> systemWith(std::shared_ptr<eng::ParticleState> first, std::size_t n,
                                                std::size_t regs) {
  auto sys = std::make_shared<eng::ParticleSystem>();
  sys->reserve(n, regs);
  sys->addState(std::move(first));
  sys->start();
  return sys;
}

std::shared_ptr<eng::ParticleState> drawingState(double lifetime) {
  auto st = std::make_shared<eng::ParticleState>();
  st->setLifetime(lifetime);
  st->setRender([](eng::Particle& p) { p.sprite(1); });
  return st;
}

TEST(Particles, BurstLivesItsLifetimeThenDiesAndTheSlotsComeBack) {
  auto sys = systemWith(drawingState(0.5), 16, 0);
  EXPECT_EQ(sys->surge(10, 3, 4), 10u);
  EXPECT_EQ(sys->liveCount(), 10u);
  EXPECT_TRUE(sys->sprites().empty());  // nothing drawn before the first step
  for (int i = 0; i < 29; ++i) sys->step(kDt);
  EXPECT_EQ(sys->liveCount(), 10u);
  EXPECT_EQ(sys->sprites().size(), 10u);
  EXPECT_EQ(sys->sprites()[0].x, 3);  // a burst starts at rest
  sys->step(kDt);                     // the 30th step reaches 0.5 s: the last frame is drawn, then they go
  EXPECT_EQ(sys->sprites().size(), 10u);
  EXPECT_EQ(sys->liveCount(), 0u);
  sys->step(kDt);
  EXPECT_TRUE(sys->sprites().empty());
  // A full pool takes only what fits.
  EXPECT_EQ(sys->surge(20, 0, 0), 16u);
  EXPECT_EQ(sys->surge(1, 0, 0), 0u);
}

TEST(Particles, StoppedSystemHoldsItsParticles) {
  auto sys = systemWith(drawingState(0.1), 4, 0);
  sys->surge(2, 0, 0);
  sys->stop();
  for (int i = 0; i < 60; ++i) sys->step(kDt);
  EXPECT_EQ(sys->liveCount(), 2u);
  sys->start();
  for (int i = 0; i < 6; ++i) sys->step(kDt);
  EXPECT_EQ(sys->liveCount(), 0u);
}

TEST(Particles, StatesChainWithForcesRegistersAndEasedSteps) {
  auto gravity = std::make_shared<eng::ParticleForce>(eng::ParticleForce{0, -60});
  auto second = std::make_shared<eng::ParticleState>();
  second->setLifetime(0.5);
  second->addForce(gravity);
  second->setRender([](eng::Particle& p) {
    auto& s = p.sprite(p.reg(0));
    s.opacity = static_cast<float>(p.eased(1, 0));
  });
  auto first = std::make_shared<eng::ParticleState>();
  first->setLifetime(0.25);
  first->setNext(second);
  first->setInit([](eng::Particle& p) {
    p.reg(0) = 7;   // a picture chosen once, kept into the next state
    p.reg(99) = 1;  // beyond the registers: harmless
  });
  first->setRender([](eng::Particle& p) {
    p.x += p.change(40, eng::Ease::EaseIn);  // moved by 40 over the state
    p.sprite(p.reg(0)).rot = p.eased(0, 90);
  });
  auto sys = systemWith(first, 4, 1);
  sys->surge(1, 0, 0);
  for (int i = 0; i < 15; ++i) sys->step(kDt);  // 0.25 s: the first state ends
  ASSERT_EQ(sys->sprites().size(), 1u);
  EXPECT_NEAR(sys->sprites()[0].x, 40, 1e-9);
  EXPECT_NEAR(sys->sprites()[0].rot, 90, 1e-9);
  EXPECT_EQ(sys->sprites()[0].picture, 7);
  for (int i = 0; i < 15; ++i) sys->step(kDt);  // half of the second state
  ASSERT_EQ(sys->sprites().size(), 1u);
  EXPECT_EQ(sys->sprites()[0].picture, 7);
  EXPECT_NEAR(sys->sprites()[0].opacity, 0.5, 1e-6);
  EXPECT_EQ(sys->sprites()[0].rot, 0);  // not set in this state: back to its start value
  // v = -60 * 0.25 after 15 steps of gravity; y is the sum of the per-step velocities times dt.
  double y = 0, vy = 0;
  for (int i = 0; i < 15; ++i) vy -= 60 * kDt, y += vy * kDt;
  EXPECT_NEAR(sys->sprites()[0].y, y, 1e-9);
  for (int i = 0; i < 15; ++i) sys->step(kDt);
  EXPECT_EQ(sys->liveCount(), 0u);
}

TEST(Particles, LifetimeRangeIsDrawnPerParticle) {
  auto st = std::make_shared<eng::ParticleState>();
  st->setLifetime(1, 2);
  double lo = 9, hi = 0;
  st->setInit([&](eng::Particle& p) { lo = std::min(lo, p.lifetime), hi = std::max(hi, p.lifetime); });
  auto sys = systemWith(st, 200, 0);
  sys->surge(200, 0, 0);
  EXPECT_GE(lo, 1);
  EXPECT_LT(hi, 2);
  EXPECT_GT(hi - lo, 0.5);
}

struct Driven : ::testing::Test {
  eng::Engine engine;
  eng::ParticleDriver driver{engine};
  std::shared_ptr<eng::ParticleSystem> sys = systemWith(drawingState(10), 256, 0);
  void SetUp() override {
    engine.clock().setMode(eng::StepMode::Fixed60);
    driver.add(sys);
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) engine.step();
  }
};

TEST_F(Driven, DriverIsAServiceAndStepsInTheActionsPhase) {
  EXPECT_EQ(engine.service<eng::ParticleDriver>(), &driver);
  sys->surge(1, 0, 0);
  steps(3);
  ASSERT_EQ(sys->sprites().size(), 1u);
  {
    eng::Engine other;
    { eng::ParticleDriver d(other); }
    EXPECT_EQ(other.service<eng::ParticleDriver>(), nullptr);
  }
  std::weak_ptr<eng::ParticleSystem> weak = sys;
  sys.reset();  // nobody holds it: the driver lets it go
  steps(1);
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(driver.systemCount(), 0u);
}

TEST_F(Driven, TimedEmitterEmitsEveryIntervalWhileRunning) {
  auto em = std::make_shared<eng::ParticleEmitter>();
  em->setSystem(sys);
  em->setFrequency(0.1);
  em->setAngle(90, 90);
  em->setMagnitude(30);
  driver.add(em);
  steps(60);
  EXPECT_EQ(sys->liveCount(), 0u);  // made stopped
  em->start();
  steps(60);  // one second: the first at once, then every 0.1 s
  EXPECT_EQ(sys->liveCount(), 10u);
  em->stop();
  steps(30);
  EXPECT_EQ(sys->liveCount(), 10u);
  ASSERT_FALSE(sys->sprites().empty());
  EXPECT_NEAR(sys->sprites().back().x, 0, 1e-9);  // straight up
  EXPECT_GT(sys->sprites().back().y, 0);
  // An interval of 0 emits once per step: no division by zero, no endless loop.
  em->setFrequency(0);
  em->start();
  steps(5);
  EXPECT_EQ(sys->liveCount(), 15u);
}

TEST_F(Driven, FailingScriptStopsItsSystemAndIsReported) {
  auto st = std::make_shared<eng::ParticleState>();
  st->setLifetime(1);
  st->setRender([](eng::Particle& p) {
    if (p.age > 0.05) throw std::runtime_error("boom");
    p.sprite(1);
  });
  auto bad = systemWith(st, 8, 0);
  driver.add(bad);
  std::string reported;
  bad->setScriptErrorHandler([&](const std::string& what) { reported = what; });
  bad->surge(8, 0, 0);
  sys->surge(2, 0, 0);
  steps(5);
  EXPECT_EQ(reported, "boom");
  EXPECT_FALSE(bad->isRunning());
  EXPECT_EQ(bad->liveCount(), 0u);
  EXPECT_EQ(bad->surge(20, 0, 0), 8u);  // every slot is free again, none listed twice
  EXPECT_EQ(sys->liveCount(), 2u);
}

TEST_F(Driven, DistanceEmitterEmitsByDistanceFollowingItsParent) {
  auto body = std::make_shared<eng::Transform>();
  auto em = std::make_shared<eng::ParticleDistanceEmitter>();
  em->setSystem(sys);
  em->setDistance(8);
  em->setAngle(269, 271);
  em->setMagnitude(0.125);
  em->setParent(body);
  em->setLoc(0, 10);  // an offset from the parent
  driver.add(em);
  em->start();
  steps(1);  // the first step only notes where it is
  for (int i = 0; i < 10; ++i) {
    body->setLoc(body->getLoc().x + 4, 0);
    steps(1);
  }
  EXPECT_EQ(sys->liveCount(), 5u);  // 40 units at one per 8
  ASSERT_EQ(sys->sprites().size(), 5u);
  EXPECT_NEAR(sys->sprites()[0].y, 10, 0.1);
  // Stopped and reset at one place, started at another: the gap is not filled.
  em->stop();
  em->reset();
  body->setLoc(500, 0);
  em->start();
  steps(1);
  EXPECT_EQ(sys->liveCount(), 5u);
  body->setLoc(516, 0);
  steps(1);
  EXPECT_EQ(sys->liveCount(), 7u);
}

TEST_F(Driven, EmitterBurstUsesItsAngleMagnitudeAndRadius) {
  auto em = std::make_shared<eng::ParticleEmitter>();
  em->setSystem(sys);
  em->setAngle(0, 0);
  em->setMagnitude(60);
  em->setRadius(5);
  em->setLoc(100, 100);
  em->surge(48);
  EXPECT_EQ(sys->liveCount(), 48u);
  steps(1);
  for (const auto& s : sys->sprites()) {
    EXPECT_LE(std::hypot(s.x - 1 - 100, s.y - 100), 5 + 1e-9);  // moved 1 unit right in one step
  }
}

TEST(ParticlesFrame, BurstDrawsTintedRotatedGlowingSprites) {
  eng::Window* win = gfxtest::window(128, 128);
  ASSERT_NE(win, nullptr);
  // Picture 1: a soft disc; picture 2: a bar with a bright tip, to show rotation.
  eng::Image atlas(32, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const double d = std::hypot(x - 7.5, y - 7.5) / 8;
      atlas.set(x, y, 255, 255, 255, static_cast<std::uint8_t>(d < 1 ? 255 * (1 - d * d) : 0));
    }
  atlas.fillRect(16, 6, 32, 10, 255, 255, 255, 255);
  atlas.fillRect(28, 4, 32, 12, 255, 255, 0, 255);
  auto deck = std::make_shared<eng::TileDeck>();
  auto tex = eng::Texture::fromImage(atlas);
  tex->setFilter(eng::TextureFilter::Nearest);
  deck->setTexture(tex);
  deck->setSize(2, 1, 0.5, 1, 0, 0, 0.5, 1);
  deck->setRect(-8, -8, 8, 8);

  // Twelve particles placed on a ring by their birth order; each look set from its number.
  auto st = std::make_shared<eng::ParticleState>();
  st->setLifetime(1);
  int born = 0;
  st->setInit([&](eng::Particle& p) {
    const int k = born++;
    p.reg(0) = k;
    p.x = 40 * std::cos(k * 30 * 3.14159265358979 / 180);
    p.y = 40 * std::sin(k * 30 * 3.14159265358979 / 180);
  });
  st->setRender([](eng::Particle& p) {
    const int k = static_cast<int>(p.reg(0));
    auto& s = p.sprite(k % 2 + 1);
    s.rot = k * 30;
    s.sx = s.sy = 1 + (k % 3) * 0.5;
    s.r = k % 3 == 0 ? 1.0f : 0.3f;
    s.g = k % 3 == 1 ? 1.0f : 0.3f;
    s.b = k % 3 == 2 ? 1.0f : 0.3f;
    s.opacity = static_cast<float>(0.4 + 0.05 * k);
    s.glow = k >= 6 ? 1.0f : 0.0f;
  });
  auto sys = systemWith(st, 32, 1);
  sys->setDeck(deck);
  sys->surge(12, 0, 0);
  sys->step(kDt);

  auto layer = gfxtest::pixelLayer();
  auto bg = std::make_shared<eng::TileDeck>();
  bg->setTexture(eng::Texture::fromImage(gfxtest::solid(2, 2, 90, 90, 140)));
  bg->setSize(1, 1, 1, 1, 0, 0, 1, 1);
  bg->setRect(-64, -64, 0, 64);
  auto left = std::make_shared<eng::Prop>();  // a plain square behind the left half
  left->setDeck(bg);
  left->setPriority(-1);
  layer->insertProp(left);
  layer->insertProp(sys);
  eng::Renderer renderer(win);
  renderer.setClearColor({0.05f, 0.05f, 0.1f, 1});
  renderer.addRenderPass(layer);
  renderer.drawFrame();
  const eng::Image img = win->readPixels();
  EXPECT_EQ(renderer.lastFrame().quads, 13);
  EXPECT_TRUE(gfxtest::matchesGolden(img, "particles_burst"));
}

}  // namespace
