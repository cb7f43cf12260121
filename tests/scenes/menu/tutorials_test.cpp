// The tutorials carousel: the ring of eleven cards under swipes, and its close button.
#include <gtest/gtest.h>

#include <set>

#include "code/kinds/group.hpp"
#include "code/util/util.hpp"
#include "scenes/menu/scene_tutorials.hpp"
#include "../../support/menu_fixture.hpp"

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

TEST_F(Tutorials, TheCloseButtonRaisesDone) {
  tap(300, 0);
  EXPECT_FALSE(scene->pendingEvent());
  tap(-360, 250);
  EXPECT_EQ(scene->pendingEvent(), game::TutorialsScene::EVENT_DONE);
}

}  // namespace
