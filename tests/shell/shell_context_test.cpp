// The game has one context: the shell's extends the framework's, so both find the same object,
// and the shell's parts are absent where only the framework's context is installed.
#include "shell/shell_context.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ShellContext, IsTheInstalledContextOnlyWhenTheGameInstalledIt) {
  game::ShellContext whole;
  game::GameContext::setCurrent(&whole);
  EXPECT_EQ(game::ShellContext::current(), &whole);
  EXPECT_EQ(&game::ctx(), &whole);
  game::GameContext frameworkOnly;
  game::GameContext::setCurrent(&frameworkOnly);
  EXPECT_EQ(game::ShellContext::current(), nullptr);
  game::GameContext::setCurrent(nullptr);
  EXPECT_EQ(game::ShellContext::current(), nullptr);
}

}  // namespace
