// The loading screen's card: the one asked for, or one of the three at random.
#include <gtest/gtest.h>

#include <set>

#include "../../support/menu_fixture.hpp"
#include "code/kinds/sprite.hpp"
#include "code/res/sprite_decks.hpp"

namespace {

struct Loading : menutest::MenuFixture {
  // The card: the picture of the `loading` deck at priority 1.
  unsigned card(const std::shared_ptr<game::Scene>& s) {
    for (const auto& e : s->elements())
      if (auto* sp = dynamic_cast<game::Sprite*>(e.get()); sp && sp->priority() == 1) return sp->index();
    return 0;
  }
};

TEST_F(Loading, ShowsTheCardAskedForOrARandomOne) {
  for (int i = 0; i < 5; ++i) EXPECT_EQ(card(nav->loadScene("scene-menu-loading", {2})), 2u);
  std::set<unsigned> seen;
  for (int i = 0; i < 60; ++i) seen.insert(card(nav->loadScene("scene-menu-loading")));
  EXPECT_EQ(seen, (std::set<unsigned>{1, 2, 3}));
}

}  // namespace
