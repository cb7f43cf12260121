// The content runtime: what content sees, how chunks load, print and error, the strict guard, and
// the boundary between C++ functions and Lua.
#include "lua/runtime.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <lua.hpp>

#include "engine/log.hpp"
#include "support/temp_dir.hpp"

namespace {

using lua::Value;

// Runs small Lua chunks through a lua::Runtime and checks the values, log lines and errors that
// come back to C++. Many tests go through run, which names the chunk test.lua and so fixes the
// prefix of the expected messages; run1 runs it in the fixture's content environment and keeps the
// first result. That environment lasts for the whole test, so a global assigned by one chunk is
// visible to the next. Log captures and C++ callbacks have to be in place before the chunk that
// uses them runs.
struct LuaRuntime : ::testing::Test {
  lua::Runtime rt;
  lua::TableRef content = rt.newContentEnvironment();

  std::vector<Value> run(const std::string& code, const lua::TableRef& env) {
    return rt.runString(code, "test.lua", env);
  }
  // A chunk that returns nothing gives nil, the same as one that returns nil explicitly.
  Value run1(const std::string& code) {
    auto r = run(code, content);
    return r.empty() ? Value() : r.front();
  }
};

// Compiles in a separate plain Lua state, so the runtime under test gets nothing but the resulting
// bytes. The source must be valid Lua, because the function on top of the stack is what gets
// dumped.
std::string bytecodeOf(const char* source) {
  lua_State* L = luaL_newstate();
  std::string out;
  luaL_loadstring(L, source);
  // lua_dump may deliver the chunk in several pieces, so the writer appends, and its 0 tells Lua
  // to go on. The lambda captures nothing because it must convert to a C function pointer; the
  // output string travels through ud instead.
  lua_dump(
      L,
      [](lua_State*, const void* p, size_t n, void* ud) {
        static_cast<std::string*>(ud)->append(static_cast<const char*>(p), n);
        return 0;
      },
      &out);
  lua_close(L);
  return out;
}

TEST_F(LuaRuntime, ContentSeesNoWayToLoadCodeOrReachTheSystem) {
  // Reading an unknown global in content gives nil and does not raise, so a bare return of the
  // name is enough to test for its absence.
  for (const char* name : {"os", "io", "debug", "package", "require", "load", "loadstring", "loadfile", "dofile",
                           "module", "collectgarbage"})
    EXPECT_TRUE(run1(std::string("return ") + name).isNil()) << name;
  for (const char* name : {"string", "table", "math", "coroutine", "pairs", "ipairs", "tostring", "setmetatable"})
    EXPECT_FALSE(run1(std::string("return ") + name).isNil()) << name;
  EXPECT_EQ(run1("return string.format('%d-%s', 3, 'x')").asString(), "3-x");
}

TEST_F(LuaRuntime, PrecompiledChunksAreRefused) {
  const std::string bytes = bytecodeOf("return 42");
  // Confirms that the input really carries the binary chunk signature before its refusal is
  // tested.
  ASSERT_EQ(bytes.substr(0, 4), "\x1bLua");
  try {
    rt.runString(bytes, "game-levels/evil.lua", content);
    FAIL() << "bytecode ran";
  } catch (const lua::Error& e) {
    EXPECT_NE(std::string(e.what()).find("game-levels/evil.lua"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("precompiled"), std::string::npos) << e.what();
  }
  // The same from a file.
  testsupport::TempDir tmp{"bytecode"};
  const auto path = tmp.file("evil.lua");
  // Binary mode keeps newline bytes from being translated, and the temporary stream closes at the
  // end of this statement, so the file is complete before compileFile opens it.
  std::ofstream(path, std::ios::binary) << bytes;
  EXPECT_THROW(rt.compileFile(path), lua::Error);
}

TEST_F(LuaRuntime, ErrorsNameTheFile) {
  try {
    rt.runString("local x = \n x +", "game-worlds/forest.lua", content);
    FAIL();
  } catch (const lua::Error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("game-worlds/forest.lua:2:", 0), 0u) << e.what();
  }
  try {
    rt.runString("local t = nil\nreturn t.x", "game-levels/a.lua", content);
    FAIL();
  } catch (const lua::Error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("game-levels/a.lua:2:", 0), 0u) << e.what();
    EXPECT_NE(e.traceback().find("stack traceback:"), std::string::npos);
  }
  EXPECT_THROW(rt.compileFile("/nonexistent/x.lua"), lua::Error);
}

TEST_F(LuaRuntime, ContentReadsGlobalsButCannotOverwriteThem) {
  rt.setGlobal("LEVEL_TYPE_BIG", Value(1));
  int calls = 0;
  rt.registerFunction("setAnyNodeGameState", [&](lua::Args& a) -> std::vector<Value> {
    ++calls;
    return {Value(a.string(1) + ":" + std::to_string(static_cast<int>(a.number(2))))};
  });
  auto r =
      run("local r = setAnyNodeGameState('forest', 3)\n"
          "setAnyNodeGameState = nil\n"
          "LEVEL_TYPE_BIG = 99\n"
          "_G.LEVEL_TYPE_BIG = 98\n"
          "mine = 'local to this file'\n"
          "return r, LEVEL_TYPE_BIG",
          content);
  // The call ran before the chunk set its own name to nil, so it reached the registered C++
  // function.
  EXPECT_EQ(r.at(0).asString(), "forest:3");
  // The result is 98 and not 99 because _G inside content is the content environment itself, so
  // the second write replaces the first.
  EXPECT_EQ(r.at(1).asNumber(), 98);  // the file sees its own shadowing name
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(rt.global("LEVEL_TYPE_BIG").asNumber(), 1);  // the shared globals are untouched
  EXPECT_TRUE(rt.global("setAnyNodeGameState").isFunction());
  EXPECT_TRUE(rt.global("mine").isNil());
  EXPECT_EQ(content.get("mine").asString(), "local to this file");
  // A second file in its own environment still sees the original global.
  EXPECT_EQ(rt.runString("return LEVEL_TYPE_BIG", "b.lua", rt.newContentEnvironment()).at(0).asNumber(), 1);
  // lookup prefers the environment's own value and falls back to the shared globals, which is how
  // the fresh environment on the next line finds the registered function.
  EXPECT_EQ(content.lookup("LEVEL_TYPE_BIG").asNumber(), 98);
  EXPECT_TRUE(rt.newContentEnvironment().lookup("setAnyNodeGameState").isFunction());
}

TEST_F(LuaRuntime, EmptyEnvironmentSeesNothing) {
  rt.setGlobal("LOW_END_DEVICE", Value(true));
  auto env = rt.newEmptyEnvironment();
  EXPECT_TRUE(run("return LOW_END_DEVICE, print, string", env).at(0).isNil());
  // print is nil in this environment, so the call itself raises and nothing is logged.
  EXPECT_THROW(run("print('x')", env), lua::Error);
}

TEST_F(LuaRuntime, PrintJoinsItsArgumentsWithTabs) {
  struct Case {
    const char* call;
    const char* line;
  };
  eng::LogCapture log;
  for (Case c : {Case{"print()", ""}, Case{"print('text', 12, true)", "text\t12\ttrue"},
                 Case{"print(nil, 1.5, false)", "nil\t1.5\tfalse"}}) {
    log.clear();
    run(c.call, content);
    // Each call logs exactly one line, even print() without arguments, which logs an empty one.
    ASSERT_EQ(log.lines().size(), 1u) << c.call;
    EXPECT_EQ(log.lines()[0], c.line) << c.call;
  }
  log.clear();
  run("print('a\\0b')", content);
  // The explicit length 3 keeps the zero byte; built from the literal alone, the expected string
  // would end after the a.
  EXPECT_EQ(log.lines().at(0), std::string("a\0b", 3));

  rt.setPrintMode(lua::Runtime::PrintMode::FirstArgumentOnly);  // Android
  log.clear();
  // In this mode the later arguments are dropped, but a call without arguments still logs its
  // empty line.
  run("print('text', 12, true) print()", content);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"text", ""}));
}

TEST_F(LuaRuntime, ErrorLogsThenRaisesToTheCppCaller) {
  eng::LogCapture log;
  try {
    rt.runString("local function f()\n  error('could not find it')\nend\nf()", "game-levels/x.lua", content);
    FAIL();
  } catch (const lua::Error& e) {
    EXPECT_STREQ(e.what(), "game-levels/x.lua:2: could not find it");  // level 1: where error was called
    EXPECT_TRUE(e.logged());
  }
  ASSERT_GE(log.lines().size(), 4u);
  EXPECT_EQ(log.lines()[0], "error: could not find it");
  EXPECT_EQ(log.lines()[1], "");  // the trace's empty heading
  EXPECT_EQ(log.lines()[2], "stack traceback:");
  EXPECT_NE(log.lines()[3].find("game-levels/x.lua:2: in function"), std::string::npos) << log.lines()[3];

  // Level 2 blames the caller; level 0 adds no position; a table message passes unchanged.
  EXPECT_EQ(run1("local ok, m = pcall(function() local function g() error('m', 2) end\n g() end) return m").asString(),
            "test.lua:2: m");
  EXPECT_EQ(run1("local ok, m = pcall(error, 'plain', 0) return m").asString(), "plain");
  // Tables compare by identity in Lua, so this holds only if the very same table arrives, not a
  // copy or its text.
  EXPECT_TRUE(run1("local t = {} local ok, m = pcall(error, t) return m == t").asBoolean());
  // A runtime error that did not pass through error is not marked logged.
  try {
    run("local x = nil + 1", content);
  } catch (const lua::Error& e) {
    EXPECT_FALSE(e.logged());
  }
}

TEST_F(LuaRuntime, StrictGuardOnTheGlobals) {
  lua::TableRef g = rt.globals();
  run("SCREEN_WIDTH = 0", g);  // set before the guard: free to assign later
  rt.installStrictGuard();
  eng::LogCapture log;
  // Assigning nil leaves no entry in a Lua table, so the guard has to remember declared names
  // apart from their values. Otherwise the assignments to gameplay and FORCE_CHEAT inside setAll
  // would raise.
  run("gameplay = nil\nFORCE_CHEAT = nil\nlevelName = 'x'", g);  // top level: declares
  run("function setAll() gameplay = 1; FORCE_CHEAT = 2; levelName = 'y'; SCREEN_WIDTH = 960 end setAll()", g);
  EXPECT_EQ(rt.global("gameplay").asNumber(), 1);
  EXPECT_EQ(rt.global("FORCE_CHEAT").asNumber(), 2);
  EXPECT_EQ(rt.global("SCREEN_WIDTH").asNumber(), 960);
  EXPECT_TRUE(log.lines().empty());

  try {
    run("local function f()\n  undeclaredThing = 5\nend\nf()", g);
    FAIL();
  } catch (const lua::Error& e) {
    EXPECT_STREQ(e.what(), "test.lua:2: assign to undeclared variable 'undeclaredThing'");
  }
  EXPECT_TRUE(rt.global("undeclaredThing").isNil());  // the assignment did not happen
  ASSERT_FALSE(log.lines().empty());
  // The log line has the bare message, while the exception checked above has the position
  // test.lua:2: in front of it.
  EXPECT_EQ(log.lines()[0], "error: assign to undeclared variable 'undeclaredThing'");
  EXPECT_TRUE(run1("return neverDefined == nil").asBoolean());  // reads are not guarded

  // C++ (native code) may declare, and content environments are not guarded.
  rt.registerFunction("declareFromNative", [&](lua::Args&) -> std::vector<Value> {
    // lua_setglobal pops the pushed 7, so the callback leaves nothing of its own on the stack.
    lua_pushinteger(rt.state(), 7);
    lua_setglobal(rt.state(), "fromNative");
    return {};
  });
  run("local function f() declareFromNative() end f()", g);
  EXPECT_EQ(rt.global("fromNative").asNumber(), 7);
  EXPECT_NO_THROW(run("local function f() sceneName = 1 end f()", content));
}

TEST_F(LuaRuntime, CppExceptionBecomesALuaErrorAtTheCaller) {
  rt.registerFunction("loadRig", [](lua::Args& a) -> std::vector<Value> {
    if (a.string(1) == "missing") throw std::runtime_error("no rig named missing");
    return {Value(true)};
  });
  // The two failures start in different places: the first is thrown by the callback's own code,
  // the second by a.string(1) when no argument was given. Lua sees both alike, as false and a
  // message from pcall.
  auto r =
      run("local ok, msg = pcall(loadRig, 'missing')\n"
          "local ok2, msg2 = pcall(function() return loadRig() end)\n"
          "return ok, msg, ok2, msg2",
          content);
  EXPECT_FALSE(r.at(0).asBoolean());
  EXPECT_NE(r.at(1).asString().find("no rig named missing"), std::string::npos) << r.at(1).asString();
  EXPECT_FALSE(r.at(2).asBoolean());
  EXPECT_NE(r.at(3).asString().find("bad argument #1 to 'loadRig' (string expected, got no value)"), std::string::npos)
      << r.at(3).asString();
  // Uncaught, it reaches the C++ caller as lua::Error, naming the content line.
  try {
    run("\nloadRig('missing')", content);
    FAIL();
  } catch (const lua::Error& e) {
    EXPECT_STREQ(e.what(), "test.lua:2: no rig named missing");
  }
}

TEST_F(LuaRuntime, NestedCallsUnwindCleanly) {
  // C++ -> Lua -> C++ -> Lua error -> back through C++ into Lua and out to C++.
  struct Tracker {
    int* alive;
    explicit Tracker(int* a) : alive(a) { ++*alive; }
    ~Tracker() { --*alive; }
  };
  // Goes from 0 to 1 while callInner runs and returns to 0 only if its C++ frame is unwound. An
  // error that jumped over the frame would leave it at 1.
  int alive = 0;
  // The callback captures this by reference, so it must stay alive for as long as callInner can be
  // called.
  auto inner = rt.compileString("error('deep')", "inner.lua");
  rt.registerFunction("callInner", [&](lua::Args&) -> std::vector<Value> {
    Tracker t(&alive);
    return inner.call();
  });
  eng::LogCapture log;
  try {
    run("callInner()", content);
    FAIL();
  } catch (const lua::Error& e) {
    EXPECT_NE(std::string(e.what()).find("inner.lua:1: deep"), std::string::npos) << e.what();
  }
  EXPECT_EQ(alive, 0);  // the C++ frame's destructor ran
  // An empty stack shows that each level removed what it had pushed, on the error path too.
  EXPECT_EQ(lua_gettop(rt.state()), 0);
}

TEST_F(LuaRuntime, FunctionReferenceCalledLater) {
  auto r =
      run("local count = 0\n"
          "return { onWin = function(a, b) count = count + a; return count, b .. '!' end }",
          content);
  // The chunk has finished, but the reference keeps the closure and its local count alive: 0 + 2 =
  // 2 on the first call, then 2 + 3 = 5 on the second.
  lua::FunctionRef onWin = r.at(0).field("onWin").asFunction();
  auto first = onWin.call({Value(2), Value("x")});
  auto second = onWin.call({Value(3), Value("y")});
  EXPECT_EQ(first.at(0).asNumber(), 2);
  EXPECT_EQ(second.at(0).asNumber(), 5);  // the closure's state carries over
  EXPECT_EQ(second.at(1).asString(), "y!");

  // Given another environment for good (a scene's), its globals resolve there.
  auto f = run1("return function() return sceneValue end").asFunction();
  auto scene = rt.newContentEnvironment();
  scene.set("sceneValue", Value("from the scene"));
  // sceneValue is not set where f was created. Lua 5.1 looks globals up in the function's
  // environment when it runs, so the change takes effect as long as it comes before the call.
  f.setEnvironment(scene);
  EXPECT_EQ(f.call().at(0).asString(), "from the scene");
}

TEST_F(LuaRuntime, ReferencesOutliveTheRuntimeHarmlessly) {
  // Declared outside the block so that both references are still held when temp is destroyed.
  // Using them then raises lua::Error, and their own destructors also run after the interpreter
  // has gone.
  lua::FunctionRef f;
  lua::TableRef t;
  {
    lua::Runtime temp;
    f = temp.compileString("return 1", "t.lua");
    t = temp.newTable();
    // A C++ function that holds a Lua function: both go away while the interpreter closes.
    auto held = temp.compileString("return 2", "held.lua");
    // The lambda holds its own copy of held. The local one is destroyed before temp, so the copy
    // inside the callback is the last and goes while temp shuts down.
    temp.registerFunction("holder", [held](lua::Args&) { return held.call(); });
  }
  EXPECT_THROW(f.call(), lua::Error);
  EXPECT_THROW(t.get("x"), lua::Error);
}

TEST_F(LuaRuntime, MathRandomDrawsFromTheGamesGenerator) {
  std::vector<double> draws{0.0, 0.5, 0.999, 0.25};
  std::size_t next = 0;
  // Each math.random call takes one draw, in the order the arguments are written, and the index
  // wraps round after the fourth. Both locals are captured by reference, so the source must not be
  // used after this test.
  rt.setRandomSource([&] { return draws[next++ % draws.size()]; });
  auto r = run("return math.random(), math.random(10), math.random(5, 7), math.random(3, 4), math.randomseed", content);
  EXPECT_EQ(r.at(0).asNumber(), 0.0);
  EXPECT_EQ(r.at(1).asNumber(), 6);  // floor(0.5 * 10) + 1
  EXPECT_EQ(r.at(2).asNumber(), 7);  // floor(0.999 * 3) + 5
  // floor(0.25 * 2) + 3, so the fourth draw lands on the lower bound.
  EXPECT_EQ(r.at(3).asNumber(), 3);
  EXPECT_TRUE(r.at(4).isNil());
  // The range from 1 to 0 is empty, so the call raises.
  EXPECT_THROW(run("math.random(0)", content), lua::Error);
}

}  // namespace
