// The developer's memory test scene: everything it builds is freed when it is cleaned up.
#include <gtest/gtest.h>

#include "code/elements/element.hpp"
#include "../../support/menu_fixture.hpp"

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
  }
  step(2);  // stopped threads leave the scheduler at its next pass
  game::res().runGarbageCollector();
  EXPECT_EQ(game::Element::liveTotal(), before);
}

}  // namespace
