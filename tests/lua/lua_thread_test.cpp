// Lua functions running as engine threads.
#include "lua/lua_thread.hpp"

#include <gtest/gtest.h>

#include <lua.hpp>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "lua/runtime.hpp"

namespace {

using lua::Value;

// Drives Lua coroutines through the engine's scheduler one step at a time and checks when they
// run, yield, fail and stop. A test wraps a Lua body with fn, hands it to startLuaThread and then
// calls engine.step. The Lua side reports through the registered mark function, which appends to
// trace, so the order of the entries shows which thread ran in which step.
struct LuaThreads : ::testing::Test {
  eng::Engine engine;
  lua::Runtime rt;
  lua::TableRef env = rt.newContentEnvironment();
  std::vector<std::string> trace;

  void SetUp() override {
    rt.registerFunction("mark", [this](lua::Args& a) -> std::vector<Value> {
      trace.push_back(a.string(1));
      return {};
    });
  }
  // The body stays on the line of its wrapper, so errors in it are reported at thread.lua:1, and
  // start arguments reach it as the function's varargs.
  lua::FunctionRef fn(const std::string& body) {
    return rt.runString("return function(...) " + body + " end", "thread.lua", env).at(0).asFunction();
  }
};

TEST_F(LuaThreads, EachYieldWaitsOneFrame) {
  auto t = lua::startLuaThread(engine.scheduler(),
                               fn("local name = ... mark(name .. 1) coroutine.yield() "
                                  "mark(name .. 2) coroutine.yield() mark(name .. 3) "
                                  "coroutine.yield() mark(name .. 4)"),
                               {Value("a")});
  EXPECT_TRUE(trace.empty());  // first resumed on the next pass
  engine.step();
  EXPECT_EQ(trace, (std::vector<std::string>{"a1"}));
  engine.step();
  engine.step();
  EXPECT_EQ(trace, (std::vector<std::string>{"a1", "a2", "a3"}));
  EXPECT_TRUE(t->isBusy());
  // The fourth resume passes the last yield and reaches the end of the function, so the thread
  // stops being busy within this same step.
  engine.step();
  EXPECT_EQ(trace, (std::vector<std::string>{"a1", "a2", "a3", "a4"}));
  EXPECT_FALSE(t->isBusy());
}

TEST_F(LuaThreads, AnErrorEndsOnlyThatThread) {
  eng::LogCapture log;
  auto bad =
      lua::startLuaThread(engine.scheduler(), fn("mark('bad1') coroutine.yield() local x = nil + 1 mark('never')"));
  // Started second, so good1 follows bad1 in the first step. The bad thread fails in the second
  // step, and good2 and good3 show that the scheduler keeps resuming its neighbour.
  auto good = lua::startLuaThread(engine.scheduler(), fn("for i = 1, 3 do mark('good' .. i) coroutine.yield() end"));
  for (int i = 0; i < 4; ++i) engine.step();
  EXPECT_EQ(trace, (std::vector<std::string>{"bad1", "good1", "good2", "good3"}));
  EXPECT_FALSE(bad->isBusy());
  ASSERT_GE(log.lines().size(), 3u);
  EXPECT_EQ(log.lines()[0].rfind("error: thread.lua:1: attempt to perform arithmetic", 0), 0u) << log.lines()[0];
  EXPECT_EQ(log.lines()[1], "");
  EXPECT_EQ(log.lines()[2], "stack traceback:");
}

TEST_F(LuaThreads, ErrorRaisedByErrorIsLoggedOnce) {
  eng::LogCapture log;
  lua::startLuaThread(engine.scheduler(), fn("coroutine.yield() error('broken rig')"));
  engine.step();
  engine.step();
  std::size_t count = 0;
  // rfind from position 0 matches only at the start of a line, and each match adds 1.
  for (const auto& l : log.lines()) count += l.rfind("error: ", 0) == 0;
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(log.lines().at(0), "error: broken rig");
}

TEST_F(LuaThreads, YieldAcrossACallBoundaryIsAThreadError) {
  eng::LogCapture log;
  auto t = lua::startLuaThread(engine.scheduler(), fn("pcall(function() mark('in') end) "
                                                      "local ok, msg = pcall(coroutine.yield) mark(tostring(ok))"));
  engine.step();
  EXPECT_EQ(trace, (std::vector<std::string>{"in", "false"}));  // Lua 5.1 cannot yield inside pcall
  EXPECT_FALSE(t->isBusy());
}

TEST_F(LuaThreads, StoppingTheThreadReleasesTheCoroutine) {
  auto t = lua::startLuaThread(engine.scheduler(), fn("while true do mark('tick') coroutine.yield() end"));
  engine.step();
  engine.step();
  t->stop();
  engine.step();
  EXPECT_EQ(trace.size(), 2u);
  // The coroutine was abandoned at a yield inside an endless loop; collecting it must leave the
  // main stack empty.
  rt.collectGarbage();
  EXPECT_EQ(lua_gettop(rt.state()), 0);
}

}  // namespace
