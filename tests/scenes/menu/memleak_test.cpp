// The developer's memory test scene: everything it builds is freed when it is cleaned up.
#include <gtest/gtest.h>

#include "../../support/menu_fixture.hpp"
#include "code/elements/element.hpp"

namespace {

struct MemleakScene : menutest::MenuFixture {};

TEST_F(MemleakScene, CleaningItUpFreesEveryElementItMade) {
  const auto before = game::Element::liveTotal();
  {
    auto scene = nav->loadScene("scene-memleak-test");
    EXPECT_EQ(scene->lastEvent, 1);
    EXPECT_EQ(scene->particleTable.size(), 13u);
    EXPECT_GT(game::Element::liveTotal(), before);
    nav->gotoScene(scene);
    step(2);
    nav->clearStack();
    // The scheduler lets go of the scene's stopped threads at its next pass.
    step(1);
  }
  step(2);  // stopped threads leave the scheduler at its next pass
  game::res().runGarbageCollector();
  EXPECT_EQ(game::Element::liveTotal(), before);
}

}  // namespace
