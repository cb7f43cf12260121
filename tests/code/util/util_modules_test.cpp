// The small helper modules: url, bit, line, util, and the logical screen.
#include <gtest/gtest.h>

#include <cmath>

#include "code/host/letterbox.hpp"
#include "code/util/bit.hpp"
#include "code/util/line.hpp"
#include "code/util/print_table.hpp"
#include "code/util/url.hpp"
#include "code/util/util.hpp"
#include "engine/anim/action_manager.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "support/installed_engine.hpp"

namespace {

// Checks free helper functions by fixed input and expected result, from query text, bit flags and
// path splitting to table dumps and screen sizes. Where a question has no answer, the helpers
// return an empty optional or NaN, and the tests tell that apart from zero or false. The two tests
// of waiting build their own engine and put it in an InstalledEngine first, because callWithDelay,
// runInThread and block are given no engine. Time there moves only through engine.step(), so
// results depend on the number of steps and not on the wall clock.
TEST(Url, Escape) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (Case c : {
           // A space becomes "+", so a real plus has to become %2B or the two would decode to the
           // same text.
           Case{"a b&c=d+e", "a+b%26c%3Dd%2Be"},
           Case{"100%", "100%25"},  // "%" and "#" are escaped so servers decode the same text
           Case{"#tag", "%23tag"}, Case{"line\nbreak\x7f", "line%0Abreak%7F"}, Case{"/path?x:y", "/path?x:y"},
           Case{"caf\xc3\xa9", "caf\xc3\xa9"},  // bytes above 127 pass unchanged
       })
    EXPECT_EQ(game::url::escape(c.in), c.out) << c.in;
  // A whole double is written without a decimal point.
  EXPECT_EQ(game::url::escape(12.0), "12");
  EXPECT_EQ(game::url::escape(2.5), "2.5");
}

TEST(Url, Encode) {
  EXPECT_EQ(game::url::encode({}), "");
  EXPECT_EQ(game::url::encode({{"action", "adduser"}}), "action=adduser");
  // Names and values are escaped before they are joined, so a bare "&" or "=" in the result is a
  // separator.
  EXPECT_EQ(game::url::encode({{"a", "1 2"}, {"b&", "="}}), "a=1+2&b%26=%3D");
}

TEST(Bit, Flags) {
  using namespace game::bit;
  // Bits count from 1 and a missing value starts at 0, so bit 3 alone is 4.
  EXPECT_EQ(set(3), 4);
  EXPECT_EQ(set(3, 4), 4);
  EXPECT_EQ(clear(3, 5), 1);
  // Bit 2 is off in 5 (binary 101), so the value stays 5; plain subtraction would give 3.
  EXPECT_EQ(clear(2, 5), 5);
  EXPECT_TRUE(isSet(1, 5));
  EXPECT_FALSE(isSet(2, 5));
  // A missing argument gives no answer at all, which is not the same as "not set".
  EXPECT_FALSE(isSet(std::optional<int>(2), std::nullopt).has_value());
  EXPECT_FALSE(isSet(std::nullopt, std::optional<double>(3)).has_value());
  EXPECT_TRUE(isSet(20, set(20, 3)));
}

TEST(Line, Geometry) {
  EXPECT_DOUBLE_EQ(game::line::angle(0, 0, 0, 10), 90);
  EXPECT_DOUBLE_EQ(game::line::angle(0, 0, -1, 0), 180);
  EXPECT_DOUBLE_EQ(game::line::length(0, 0, 3, 4), 5);
  EXPECT_EQ(game::line::center(0, 0, 4, -2), std::make_pair(2.0, -1.0));
}

TEST(Util, MathAndPaths) {
  using namespace game::util;
  // With crossed bounds the lower one wins: 5 becomes 10, where applying the upper bound last
  // would give 0.
  EXPECT_EQ(clamp(5, 10, 0), 10);
  EXPECT_EQ(clamp(5, 0, 10), 5);
  EXPECT_EQ(clampMax(5, 3), 3);
  EXPECT_EQ(clampMin(5, 7), 7);
  // A zero vector has no direction. The NaN must be tested with isnan, as it compares unequal even
  // to itself.
  EXPECT_TRUE(std::isnan(normalize(0, 0).first));
  EXPECT_TRUE(std::isnan(getRotationFromVector(0, 0)));
  // This angle is in radians, while line::angle above answers in degrees.
  EXPECT_DOUBLE_EQ(getRotationFromVector(0, 2), std::numbers::pi / 2);
  // The folder keeps its last slash, so folder plus file name gives the path back.
  EXPECT_EQ(getFolderFromPath("resources/sound/Button_Click_1.wav"), "resources/sound/");
  EXPECT_EQ(getFilenameFromPath("resources/sound/Button_Click_1.wav"), "Button_Click_1.wav");
  EXPECT_EQ(getFilenameFromPath("plain"), "plain");
  EXPECT_FALSE(getFilenameFromPath("folder/").has_value());
  EXPECT_EQ(getFolderFromPath("plain"), "");
  EXPECT_TRUE(isEven(4));
  EXPECT_TRUE(isEven(-2));
  EXPECT_FALSE(isEven(3));
  EXPECT_FALSE(isEven(2.5));
  EXPECT_TRUE(isOdd(3));
  EXPECT_TRUE(isOdd(2.5));  // not even
  EXPECT_DOUBLE_EQ(radiansToDegrees(std::numbers::pi / 2), 90);
  // The arguments are x0, y0, x1, y1, t: a quarter of the way is 0 + 4 * 0.25 = 1 and 10 + 10 *
  // 0.25 = 12.5.
  EXPECT_EQ(lerp(0, 10, 4, 20, 0.25), std::make_pair(1.0, 12.5));
  EXPECT_EQ(lerp(0, 10, 4, 20, 1), std::make_pair(4.0, 20.0));
}

TEST(Util, SafeCallSkipsAnUnsetFunction) {
  using game::util::safeCall;
  int calls = 0;
  std::function<void(int)> add = [&calls](int n) { calls += n; };
  safeCall(add, 3);
  // Calling an empty std::function directly would throw; here it is skipped and the sum stays 3.
  safeCall(std::function<void(int)>{}, 5);
  EXPECT_EQ(calls, 3);
  std::function<int(int)> twice = [](int n) { return 2 * n; };
  EXPECT_EQ(safeCall(twice, 4), 8);
  EXPECT_FALSE(safeCall(std::function<int(int)>{}, 4).has_value());
}

TEST(Util, CallWithDelayRunsOnceAfterItsSeconds) {
  eng::Engine engine;
  engine.clock().setMode(eng::StepMode::Fixed60);
  eng::ActionManager actions{engine};
  testsupport::InstalledEngine installed{engine};
  installed.ctx.actions = &actions;
  int calls = 0, frames = 0, calledAt = -1;
  game::util::callWithDelay([&] { ++calls, calledAt = frames; }, 0.5);
  // 0.5 s is 30 steps; running 120 would show a second call.
  for (frames = 1; frames <= 120; ++frames) engine.step();
  EXPECT_EQ(calls, 1);
  EXPECT_NEAR(calledAt, 30, 1);
}

TEST(Util, BlockReturnsAtOnceWithoutABusyAction) {
  eng::Engine engine;
  testsupport::InstalledEngine installed{engine};
  struct Busy : eng::Waitable {
    int left = 3;
    bool isBusy() const override { return left > 0; }
  };
  auto busy = std::make_shared<Busy>();
  int phase = 0;
  // State comes in as parameters because they are copied into the coroutine, while captures would
  // die with this temporary lambda.
  game::util::runInThread([](std::shared_ptr<Busy> b, int* p) -> eng::Task<> {
    co_await game::util::block(nullptr);  // no yield
    *p = 1;
    co_await game::util::block(b);
    *p = 2;
  }(busy, &phase));
  engine.step();
  EXPECT_EQ(phase, 1);
  // The thread is polled with 3, 2 and 1 left; the count reaches 0 only after the third step, so
  // the next one resumes it.
  for (int i = 0; i < 3; ++i) {
    engine.step();
    --busy->left;
  }
  engine.step();
  EXPECT_EQ(phase, 2);
}

// The dump: a warning for anything but a table; otherwise the table between dashes, texts quoted,
// nested tables indented a tab deeper between their braces.
TEST(Util, PrintTableDumpsNestedEntriesBetweenDashes) {
  {
    eng::LogCapture log;
    game::util::printTable(lua::Value(3));
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"WARNING: printTable received \"number\" instead of table. Skipping."});
  }
  auto inner = lua::Table::make();
  inner->set(std::string("on"), true);
  auto t = lua::Table::make();
  t->array = {lua::Value(7.5)};
  t->set(std::string("name"), "wolf");
  t->set(std::string("sub"), lua::Value(inner));
  eng::LogCapture log;
  game::util::printTable(lua::Value(t));
  const std::string dashes(64, '-');
  const auto& l = log.lines();
  // Three heading lines and eleven of body. The assert also protects the indexing below.
  ASSERT_EQ(l.size(), 14u);
  EXPECT_EQ(l[0], "");
  EXPECT_EQ(l[1], dashes);
  EXPECT_EQ(l[2].rfind("table: ", 0), 0u);
  const std::vector<std::string> body(l.begin() + 3, l.end());
  EXPECT_EQ(body, (std::vector<std::string>{"", "1 = 7.5,", "name = \"wolf\",", "", "sub = {", "\ton = true,", "},", "",
                                            "", dashes, ""}));
}

TEST(Letterbox, WorkedScreens) {
  struct Case {
    double w, h, ux, uy, sx, sy;
  };
  for (Case c : {
           // A screen of at least 960x640 uses its own pixels as units. A smaller one grows,
           // keeping its shape, until it covers 960x640: 800x480 gives 1066.67x640. The UI scale
           // is units over 960 and 640, here 10/9 and 1.
           Case{960, 640, 960, 640, 1, 1},
           Case{480, 320, 960, 640, 1, 1},
           Case{800, 480, 640 * 5.0 / 3, 640, 10.0 / 9, 1},
           Case{1024, 600, 640 * 128.0 / 75, 640, 256.0 / 225, 1},
           Case{640, 480, 960, 720, 1, 9.0 / 8},
           Case{1024, 768, 1024, 768, 16.0 / 15, 6.0 / 5},
           Case{1280, 800, 1280, 800, 4.0 / 3, 5.0 / 4},
           Case{2048, 1536, 2048, 1536, 2048.0 / 960, 1536.0 / 640},
       }) {
    auto s = game::computeLetterbox(c.w, c.h);
    EXPECT_NEAR(s.unitsX, c.ux, 1e-9) << c.w << "x" << c.h;
    EXPECT_NEAR(s.unitsY, c.uy, 1e-9) << c.w << "x" << c.h;
    EXPECT_NEAR(s.uiScaleX, c.sx, 1e-9) << c.w << "x" << c.h;
    EXPECT_NEAR(s.uiScaleY, c.sy, 1e-9) << c.w << "x" << c.h;
  }
}

}  // namespace
