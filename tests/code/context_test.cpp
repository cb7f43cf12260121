// The game's context: ctx() without an installed context ends with a message that names it
// rather than dereferencing null.
#include "code/context.hpp"

#include <gtest/gtest.h>

namespace {

TEST(GameContextDeathTest, CtxWithoutAContextFailsNamingIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto* installed = game::GameContext::current();
  game::GameContext::setCurrent(nullptr);
  EXPECT_DEATH((void)game::ctx(), "no game context is installed");
  game::GameContext::setCurrent(installed);
}

}  // namespace
