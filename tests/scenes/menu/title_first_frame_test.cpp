// The title screen in the whole game, headless: its art stands open from the first frame the title
// is on screen, not only the buttons over black.
#include <gtest/gtest.h>

#include "engine/gfx/image.hpp"
#include "scenes/menu/scene_menu_main.hpp"
#include "support/game_run.hpp"

namespace {

// The share of pixels in the upper two thirds of a frame that are all but black.
double blackShare(const eng::Image& im) {
  int black = 0, all = 0;
  for (int y = 0; y < im.height * 2 / 3; y += 4)
    for (int x = 0; x < im.width; x += 4) {
      const auto* p = im.at(x, y);
      black += p[0] < 16 && p[1] < 16 && p[2] < 16;
      ++all;
    }
  return all ? static_cast<double>(black) / all : 1;
}

struct TitleFrames : testsupport::GameRun {};

TEST_F(TitleFrames, TheTitleShowsItsArtFromItsFirstFrame) {
  ASSERT_TRUE(start());
  bool reached = false;
  run([&]() -> eng::Task<> {
    reached = co_await until([&] { return std::dynamic_pointer_cast<game::MenuMainScene>(current()) != nullptr; }, 600);
    if (!reached) co_return;
    capture("title-first-frame");
    co_await frames(1);
  });
  ASSERT_TRUE(reached);
  const auto frame = eng::loadImage((source / "out" / "title-first-frame.png").string());
  ASSERT_TRUE(frame);
  EXPECT_LT(blackShare(*frame), 0.05);
}

}  // namespace
