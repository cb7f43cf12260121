// The camera fitter that frames the level's anchors for the play camera.
#include "engine/camera/camera_fitter.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "engine/engine.hpp"

namespace {

struct Fitter : ::testing::Test {
  eng::Engine engine;
  eng::CameraFitter fitter{engine};
  std::shared_ptr<eng::Transform> camera = std::make_shared<eng::Transform>();

  Fitter() {
    fitter.setCamera(camera);
    fitter.setViewport(960, 640);
    fitter.setDamping(0.9);
  }
  std::shared_ptr<eng::CameraAnchor> anchor(double x, double y, double half) {
    auto a = std::make_shared<eng::CameraAnchor>();
    a->setLoc(x, y);
    a->setRect(-half, -half, half, half);
    fitter.insertAnchor(a);
    return a;
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) engine.step();
  }
  // The world rectangle the camera shows.
  eng::Rect view() const {
    const auto p = camera->getLoc();
    const double s = camera->getScl().x;
    return {p.x - 480 * s, p.y - 320 * s, p.x + 480 * s, p.y + 320 * s};
  }
};

TEST_F(Fitter, EasesTheCameraOntoTheAnchorsBoxWithItsDamping) {
  auto a = anchor(0, 0, 64);
  auto b = anchor(2000, 300, 64);
  fitter.start();
  steps(1);
  // Nine tenths of the way remain after one 1/60 s step: the box is (-64, -64) to (2064, 364).
  EXPECT_NEAR(camera->getLoc().x, 1000 * 0.1, 1e-9);
  EXPECT_NEAR(camera->getLoc().y, 150 * 0.1, 1e-9);
  const double scale = 2128.0 / 960;
  EXPECT_NEAR(camera->getScl().x, 1 + (scale - 1) * 0.1, 1e-9);
  const double early = fitter.getFitDistance();
  steps(200);
  EXPECT_LT(fitter.getFitDistance(), 0.01);
  EXPECT_LT(fitter.getFitDistance(), early);
  EXPECT_NEAR(camera->getLoc().x, 1000, 0.01);
  EXPECT_NEAR(camera->getScl().x, scale, 1e-4);
  EXPECT_NEAR(view().x0, -64, 0.1);
  EXPECT_NEAR(view().x1, 2064, 0.1);

  // A removed anchor, or one that goes away, is framed no more (the fitter holds anchors weakly).
  fitter.removeAnchor(b);
  auto c = anchor(500, 0, 64);
  c.reset();
  steps(300);
  EXPECT_NEAR(camera->getLoc().x, 0, 0.01);
  EXPECT_EQ(fitter.anchorCount(), 1u);
}

TEST_F(Fitter, DampingCountsSimulatedTimeNotSteps) {
  engine.clock().setMode(eng::StepMode::Fixed30);
  engine.frame(0);  // one 1/30 s step
  auto a = anchor(100, 0, 64);
  fitter.start();
  engine.frame(1.0 / 30);
  EXPECT_NEAR(camera->getLoc().x, 100 * (1 - 0.81), 1e-9);
}

TEST_F(Fitter, SmallAnchorsAreFramedAtTheMinimumSize) {
  fitter.setMinSize(640);
  auto a = anchor(300, 200, 64);
  fitter.start();
  steps(300);
  EXPECT_NEAR(camera->getScl().x, 1, 1e-6);
  EXPECT_NEAR(camera->getLoc().x, 300, 1e-3);
}

TEST_F(Fitter, TheViewStaysWithinTheBoundsAllTheWay) {
  fitter.setBounds(0, -292, 3000, 1500);
  fitter.setMinSize(640);
  camera->setLoc(1500, 500);
  auto a = anchor(100, -250, 64);  // near the bottom-left corner
  fitter.start();
  for (int i = 0; i < 300; ++i) {
    steps(1);
    const auto v = view();
    ASSERT_GE(v.x0, -1e-9);
    ASSERT_GE(v.y0, -292 - 1e-9);
    ASSERT_LE(v.x1, 3000 + 1e-9);
    ASSERT_LE(v.y1, 1500 + 1e-9);
  }
  EXPECT_NEAR(view().x0, 0, 0.01);
  EXPECT_NEAR(view().y0, -292, 0.01);

  // Anchors wider than the bounds: the view is as large as the bounds allow, no larger.
  auto far = anchor(5000, 0, 64);
  steps(400);
  EXPECT_NEAR(camera->getScl().x, std::min(3000.0 / 960, 1792.0 / 640), 1e-4);
  EXPECT_GE(view().x0, -1e-6);
  EXPECT_LE(view().x1, 3000 + 1e-6);
}

TEST_F(Fitter, ADirectTargetHoldsUntilAnchorFramingIsBack) {
  auto a = anchor(1000, 0, 64);
  fitter.setMinSize(640);
  fitter.start();
  fitter.setFitLoc(-200, 50);
  fitter.setFitScale(0.75);
  EXPECT_EQ(fitter.getFitMode(), eng::FitMode::Manual);
  steps(300);
  EXPECT_NEAR(camera->getLoc().x, -200, 1e-3);
  EXPECT_NEAR(camera->getScl().x, 0.75, 1e-6);  // the minimum does not hold a direct scale
  EXPECT_LT(fitter.getFitDistance(), 15);
  fitter.setFitMode(eng::FitMode::Anchors);
  EXPECT_GT(fitter.getFitDistance(), 15);  // the distance sees the new target at once
  steps(300);
  EXPECT_NEAR(camera->getLoc().x, 1000, 1e-3);

  // A stopped fitter leaves the camera alone.
  fitter.stop();
  a->setLoc(0, 0);
  steps(10);
  EXPECT_NEAR(camera->getLoc().x, 1000, 1e-3);
}

}  // namespace
