// The developer switch FORCE_CHEAT: a cheat key, or its number in the wheel's order; any other
// value is reported and leaves the spins random.
#include "shell/start/dev_switches.hpp"

#include <gtest/gtest.h>

#include "engine/log.hpp"
#include "lua/value.hpp"

namespace {

TEST(ForceCheatSwitch, AKeyOrItsNumberForcesTheCheatAnythingElseIsReported) {
  struct Case {
    lua::Value value;
    std::optional<std::string> forced;
    bool warned;
  };
  const std::vector<Case> cases = {
      {lua::Value(), std::nullopt, false},
      {lua::Value(std::string("death")), std::string("death"), false},
      {lua::Value(1), std::string("anvil"), false},
      {lua::Value(6), std::string("treasure"), false},
      {lua::Value(7), std::nullopt, true},
      {lua::Value(2.5), std::nullopt, true},
      {lua::Value(std::string("portal")), std::nullopt, true},
      {lua::Value(true), std::nullopt, true},
  };
  for (const auto& c : cases) {
    eng::LogCapture log;
    auto t = lua::Table::make();
    t->set(std::string("FORCE_CHEAT"), c.value);
    const auto s = game::DevSwitches::fromTable(lua::Value(t));
    EXPECT_EQ(s.FORCE_CHEAT, c.forced);
    EXPECT_EQ(log.contains("WARNING: config.lua: FORCE_CHEAT is"), c.warned);
  }
}

}  // namespace
