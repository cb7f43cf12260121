// The tutorials carousel: the ring of eleven cards under swipes, and its close button.
#include <gtest/gtest.h>

#include <set>

#include "../../support/gfx_test_support.hpp"
#include "../../support/menu_fixture.hpp"
#include "../../support/screen_boxes.hpp"
#include "code/elements/layer_element.hpp"
#include "code/kinds/group.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/textbox.hpp"
#include "code/util/util.hpp"
#include "engine/gfx/image.hpp"
#include "engine/gfx/renderer.hpp"
#include "scenes/menu/scene_tutorials.hpp"

namespace {

struct Tutorials : menutest::MenuFixture {
  std::shared_ptr<game::TutorialsScene> scene;
  Tutorials() {
    scene = std::static_pointer_cast<game::TutorialsScene>(nav->loadScene("scene-tutorials"));
    nav->gotoScene(scene);
    step();
  }
  int middle() const { return scene->slotCard[0]; }
  // A drag of dx units from the centre, held until the row has moved.
  void drag(double dx) {
    down(0, 0);
    step(2);
    moveTo(dx, 0);
    step(40);
    up(dx, 0);
    step(2);
  }
};

TEST_F(Tutorials, ElevenStepsEitherWayBringTheFirstCardBack) {
  for (bool next : {true, false}) {
    std::set<int> seen;
    for (int i = 0; i < 11; ++i) {
      bool done = false;
      game::util::runInThread([](game::TutorialsScene* s, bool n, bool* d) -> eng::Task<> {
        co_await s->step(n);
        *d = true;
      }(scene.get(), next, &done));
      ASSERT_TRUE(stepUntil([&] { return done; }, 60));
      seen.insert(middle());
    }
    EXPECT_EQ(middle(), 1);
    EXPECT_EQ(seen.size(), 11u);
  }
}

TEST_F(Tutorials, ASwipeMovesOneCardAndTheEndsJumpAcross) {
  drag(20);  // exactly 20 units: no move
  EXPECT_EQ(middle(), 1);
  drag(200);  // rightwards: previous, one card however far the finger goes
  EXPECT_EQ(middle(), 11);
  EXPECT_EQ(scene->slotCard[10], 10);  // slot 11, the left edge
  EXPECT_EQ(scene->slotCard[9], 9);    // slot 10, off screen on the left
  EXPECT_EQ(scene->cards[8]->getLoc().x, -1200);
  drag(-21);  // leftwards: next
  EXPECT_EQ(middle(), 1);
}

// The neighbours stand cut by the screen's edges, so only the middle card's caption shows; the
// arriving card's fades in once its step has ended.
TEST_F(Tutorials, OnlyTheMiddleCardsCaptionShows) {
  auto shown = [&] {
    std::vector<int> cards;
    for (std::size_t k = 0; k < scene->captions.size(); ++k)
      if (scene->captions[k]->isVisible().value_or(false)) cards.push_back(static_cast<int>(k) + 1);
    return cards;
  };
  EXPECT_EQ(shown(), std::vector<int>{1});
  drag(200);  // previous: "Bat Wings" to the middle
  EXPECT_EQ(shown(), std::vector<int>{11});
  step(30);
  EXPECT_FLOAT_EQ(scene->captions[10]->color().a, 1);
  drag(-200);
  drag(-200);
  EXPECT_EQ(shown(), std::vector<int>{2});
}

TEST_F(Tutorials, TheCloseButtonRaisesDone) {
  tap(300, 0);
  EXPECT_FALSE(scene->pendingEvent());
  tap(-360, 250);
  EXPECT_EQ(scene->pendingEvent(), game::TutorialsScene::EVENT_DONE);
}

// The title on its plaque, the close button beside it; every caption under its card's picture,
// the middle one on the screen.
TEST_F(Tutorials, TheTitleSitsOnItsPlaqueAndTheCaptionsUnderTheirCards) {
  using testsupport::drawnBox, testsupport::overlaps, testsupport::within;
  step(5);
  if (auto* win = gfxtest::window(960, 640)) {
    eng::Renderer r(win);
    std::vector<std::shared_ptr<eng::Layer>> passes;
    for (const auto& l : nav->renderPasses()) passes.push_back(l);
    r.setRenderPasses(passes);
    r.drawFrame();
    std::filesystem::create_directories("out");
    eng::savePng(win->readPixels(), "out/tutorials.png");
  }
  const auto& L = *scene->layer;
  const auto plaque = *drawnBox(*scene->panel, L);
  EXPECT_TRUE(within(*drawnBox(*scene->title, L), plaque)) << *drawnBox(*scene->title, L) << " on " << plaque;
  EXPECT_FALSE(overlaps(*drawnBox(*scene->close, L), plaque));
  for (std::size_t k = 0; k < scene->cards.size(); ++k)
    EXPECT_FALSE(overlaps(*drawnBox(*scene->captions[k], L), *drawnBox(*scene->pictures[k], L))) << "card " << k + 1;
  const eng::Rect screen{0, 0, 960, 640};
  EXPECT_TRUE(within(*drawnBox(*scene->captions[0], L), screen)) << *drawnBox(*scene->captions[0], L);
}

}  // namespace
