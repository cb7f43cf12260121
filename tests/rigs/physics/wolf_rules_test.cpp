// The wolf's crash sprites and its one impact event per shot.
#include "rigs/physics/wolf_rules.hpp"

#include <gtest/gtest.h>

namespace {

TEST(WolfCrashSprites, FirstCrashShowsFourThenEveryThirdContactChangesIt) {
  game::wolf::CrashSprites c;
  EXPECT_EQ(c.crash(1, 2), 4);             // the first crash, whatever the count
  EXPECT_EQ(c.crash(2, 2), std::nullopt);  // not a multiple of 3
  EXPECT_EQ(c.crash(3, 2), 2);
  EXPECT_EQ(c.crash(6, 2), 3);  // never the same as the last change
  EXPECT_EQ(c.crash(9, 4), 4);
  EXPECT_EQ(c.crash(12, 4), 1);  // 4 wraps round to 1
  c.clearShown();                // dizzy or celebratory
  EXPECT_EQ(c.crash(15, 1), 4);
}

TEST(WolfImpact, OnceBetweenTwoInCannonStates) {
  game::wolf::ImpactLatch l;
  EXPECT_FALSE(l.contact(false, false));  // a soft block
  EXPECT_TRUE(l.contact(false, true));    // the ground
  EXPECT_TRUE(l.boundaryPublished());
  EXPECT_FALSE(l.contact(true, false));  // a hard block after the ground
  l.clear();
  EXPECT_TRUE(l.contact(true, false));
  EXPECT_FALSE(l.contact(false, true));
}

}  // namespace
