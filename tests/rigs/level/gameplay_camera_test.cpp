// The play camera's framing, pinch, keys and pan, with the real fitter and scripted touches.
#include "rigs/level/gameplay_camera.hpp"

#include <gtest/gtest.h>

#include <map>

#include "code/context.hpp"
#include "code/elements/layer_element.hpp"
#include "code/elements/navigator.hpp"
#include "code/elements/scene.hpp"
#include "code/kinds/camera_anchor.hpp"
#include "code/kinds/camera_fitter.hpp"
#include "engine/anim/action_manager.hpp"
#include "engine/engine.hpp"
#include "engine/input/touch_sensor.hpp"

namespace {

// A followed wolf that sits at (300, 120) and keeps the last scale it was given, so a test can
// read back both what the camera passed on and the point it should centre on.
struct Followed : game::CameraFollowed {
  std::shared_ptr<game::CameraAnchor> anchor = std::make_shared<game::CameraAnchor>();
  double scale = 1;
  eng::Vec2 at{300, 120};
  std::shared_ptr<game::CameraAnchor> getAnchor() override { return anchor; }
  void scaleAnchor(double s) override { scale = s; }
  eng::Vec2 getLoc() const override { return at; }
};

// Expanding by s makes the anchor a square of side 1024 * s around the origin, so a test can read
// the zoom back from the width. The id is what a camera group uses to pick the cannon.
struct StubCannon : game::CameraCannon {
  std::shared_ptr<game::CameraAnchor> anchor = std::make_shared<game::CameraAnchor>();
  int id;
  explicit StubCannon(int i) : id(i) {}
  std::shared_ptr<game::CameraAnchor> getAnchor() override { return anchor; }
  void expandAnchor(double s) override { anchor->setRect(-512 * s, -512 * s, 512 * s, 512 * s); }
  std::optional<int> cannonId() const override { return id; }
};

// The engine is declared first because the action manager and the touch sensor are built from it.
// The definition's callbacks capture this fixture and read its cannons and anchors whenever they
// are called, so both must outlive the camera's use of them.
struct PlayCamera : ::testing::Test {
  eng::Engine engine;
  eng::ActionManager actions{engine};
  eng::TouchSensor touch{engine};
  game::GameContext ctx;
  game::Navigator nav;
  std::shared_ptr<game::Scene> scene;
  std::shared_ptr<Followed> wolf = std::make_shared<Followed>();
  std::vector<std::shared_ptr<game::CameraCannon>> cannons{std::make_shared<StubCannon>(1),
                                                           std::make_shared<StubCannon>(4)};
  std::map<int, std::shared_ptr<game::CameraAnchor>> anchors;
  std::shared_ptr<game::GameplayCamera> cam;

  PlayCamera() {
    eng::Engine::setInstance(&engine);
    engine.clock().setMode(eng::StepMode::Fixed60);
    ctx.engine = &engine;
    ctx.actions = &actions;
    ctx.touch = &touch;
    game::GameContext::setCurrent(&ctx);
    scene = game::Scene::create(&nav);
    // The gap at 2 matters: the test of switching all anchors off relies on 3 and 7 lying beyond
    // it.
    for (int id : {1, 3, 7}) anchors[id] = std::make_shared<game::CameraAnchor>();
    game::GameplayCameraDef def;
    def.wolf = wolf;
    def.cannons = [this] { return cannons; };
    def.mapAnchor = [this](int id) -> std::shared_ptr<game::CameraAnchor> {
      auto it = anchors.find(id);
      return it == anchors.end() ? nullptr : it->second;
    };
    // One group, cannon ids first and map anchor ids second. Groups count from 1, so previewGroup
    // 1 is this one.
    def.groups = {{{4}, {1}}};
    def.previewGroup = 1;
    cam = game::loadGameplayCamera(scene->env(), def);
    cam->setCurCannon(cannons[0]);
  }
  ~PlayCamera() override {
    // The scene is cleaned up while the context and the engine instance are still set; both are
    // cleared only afterwards.
    scene->cleanUp();
    game::GameContext::setCurrent(nullptr);
    eng::Engine::setInstance(nullptr);
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) engine.step();
  }
  void key(eng::Key k) {
    touch.queueKeyPress(k);
    steps(1);
  }
  // Only queues the event, with a tap count of 1; nothing sees it until the caller steps the
  // engine.
  void finger(eng::TouchEvent::Kind kind, int id, double x, double y) { touch.queueTouch({kind, id, x, y, 1}); }
};

TEST_F(PlayCamera, KeysZoomInTenthsNeverCloserThan07) {
  cam->fitter->setFitScale(0.75);
  key(eng::Key::ZoomIn);
  // 0.75 less a tenth would be 0.65, so the limit of 0.7 holds. The second press stays there, and
  // zooming out then gives 0.8.
  EXPECT_NEAR(cam->fitter->getFitScale(), 0.7, 1e-12);
  key(eng::Key::ZoomIn);
  EXPECT_NEAR(cam->fitter->getFitScale(), 0.7, 1e-12);
  key(eng::Key::ZoomOut);
  EXPECT_NEAR(cam->fitter->getFitScale(), 0.8, 1e-12);
  EXPECT_NEAR(wolf->scale, 0.8, 1e-12);
  EXPECT_NEAR(cam->curScale, 0.8, 1e-12);
  // The next framing of the cannon is a square of 1024 times the zoom.
  cam->onEnterCannon();
  EXPECT_NEAR(cannons[0]->getAnchor()->getRect().width(), 1024 * 0.8, 1e-9);
  EXPECT_EQ(cam->fitter->anchorCount(), 1u);
}

TEST_F(PlayCamera, APinchDividesTheScaleByTheSpreadDownTo07) {
  // From a scale of 1, 100 / 200 gives 0.5, which is held at 0.7, and 200 / 100 gives 2.
  struct {
    double from, to, want;
  } cases[] = {{100, 200, 0.7}, {200, 100, 2}};
  for (const auto& c : cases) {
    cam->fitter->setFitScale(1);
    finger(eng::TouchEvent::Kind::Down, 1, 0, 0);
    steps(1);
    cam->update(nullptr);
    // The first finger stays at the origin, so this finger's x is the spread. The steps before the
    // move let the starting spread be taken.
    finger(eng::TouchEvent::Kind::Down, 2, c.from, 0);
    steps(2);
    finger(eng::TouchEvent::Kind::Move, 2, c.to, 0);
    steps(1);
    EXPECT_NEAR(cam->fitter->getFitScale(), c.want, 1e-9) << c.from << " to " << c.to;
    finger(eng::TouchEvent::Kind::Up, 2, c.to, 0);
    finger(eng::TouchEvent::Kind::Up, 1, 0, 0);
    // Both fingers must be gone before the next case reuses their ids.
    steps(4);
  }
}

TEST_F(PlayCamera, APanMovesTheTargetAgainstTheFingerAndADoubleTapEndsIt) {
  cam->fitter->setFitLoc(500, 100);
  finger(eng::TouchEvent::Kind::Down, 1, 200, 200);
  steps(1);
  cam->update(nullptr);
  steps(1);
  finger(eng::TouchEvent::Kind::Move, 1, 230, 190);
  steps(1);
  // The finger moved by (30, -10), so the target goes from (500, 100) to (470, 110).
  EXPECT_NEAR(cam->fitter->getFitLoc().x, 470, 1e-9);
  EXPECT_NEAR(cam->fitter->getFitLoc().y, 110, 1e-9);
  EXPECT_EQ(cam->fitter->getFitMode(), eng::FitMode::Manual);
  // Queued directly because a double tap needs a tap count of 2 on the second press, which
  // finger() cannot send.
  touch.queueTouch({eng::TouchEvent::Kind::Up, 1, 230, 190, 1});
  touch.queueTouch({eng::TouchEvent::Kind::Down, 1, 230, 190, 2});
  steps(3);
  EXPECT_EQ(cam->fitter->getFitMode(), eng::FitMode::Anchors);
}

TEST_F(PlayCamera, FramingThePreviewTheCannonTheShotAndTheWin) {
  cam->onPreview();  // cannon 4 and map anchor 1 only
  EXPECT_TRUE(cannons[1]->getAnchor()->isOn());
  EXPECT_FALSE(cannons[0]->getAnchor()->isOn());
  EXPECT_TRUE(anchors[1]->isOn());
  EXPECT_EQ(cam->fitter->anchorCount(), 2u);
  // Switching all off reaches map anchors 1, 2, ... up to the first gap: 3 and 7 stay on.
  anchors[3]->setOn(true);
  cam->allAnchorsOff();
  EXPECT_FALSE(anchors[1]->isOn());
  EXPECT_TRUE(anchors[3]->isOn());
  cam->onShootCannon(0);
  EXPECT_TRUE(wolf->anchor->isOn());
  EXPECT_DOUBLE_EQ(cam->fitter->getDamping(), game::camera::kFastDamping);
  cam->curScale = 0.7;
  cam->onVictory();
  EXPECT_EQ(cam->fitter->getFitMode(), eng::FitMode::Manual);
  // A current scale of 0.7 is framed at 0.75 for the win, centred on the wolf's x of 300.
  EXPECT_DOUBLE_EQ(cam->fitter->getFitScale(), 0.75);
  EXPECT_DOUBLE_EQ(cam->fitter->getFitLoc().x, 300);
  EXPECT_TRUE(wolf->anchor->isOn());
}

}  // namespace
