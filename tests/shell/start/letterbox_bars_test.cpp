// The dormant letterbox bars: nothing without a flag; with one, two opaque black bars on the
// frame layer covering the device's screen outside the game's.
#include "shell/start/letterbox_bars.hpp"

#include <gtest/gtest.h>

#include "engine/gfx/layer.hpp"

namespace {

// Compares corner by corner in the given order; a rectangle with the same area but swapped corners
// fails.
void expectRect(const eng::Rect& r, double x0, double y0, double x1, double y1) {
  EXPECT_DOUBLE_EQ(r.x0, x0);
  EXPECT_DOUBLE_EQ(r.y0, y0);
  EXPECT_DOUBLE_EQ(r.x1, x1);
  EXPECT_DOUBLE_EQ(r.y1, y1);
}

TEST(LetterboxBars, NoneWithoutAFlagAndTwoBlackBarsWithOne) {
  eng::Layer layer;
  game::Screen screen;
  screen.width = 960, screen.height = 600;
  screen.deviceWidth = 960, screen.deviceHeight = 640;
  screen.yOffset = 20;
  // yOffset is already 20 here, so it is the flag and not the free space that decides.
  EXPECT_FALSE(game::makeLetterboxBars(screen, layer, nullptr));
  EXPECT_TRUE(layer.props().empty());

  screen.horizontalLetterbox = true;
  auto h = game::makeLetterboxBars(screen, layer, nullptr);
  ASSERT_TRUE(h);
  // The game's 600 units end at 300 above the centre and the device's 640 at 320, which leaves a
  // bar of 20, mirrored below.
  expectRect(h->quad1->rect(), -480, 300, 480, 320);
  expectRect(h->quad2->rect(), -480, -300, 480, -320);
  // One texture unit per 8 screen units: 960 / 8 = 120 and 20 / 8 = 2.5.
  expectRect(h->quad1->uvRect(), 0, 0, 120, 2.5);
  EXPECT_EQ(layer.props().size(), 2u);
  EXPECT_FLOAT_EQ(h->bar1->color().a, 1.f);
  EXPECT_FLOAT_EQ(h->bar2->color().r, 0.f);

  // A new layer and screen keep the first case's flag and bars out of this one.
  eng::Layer side;
  game::Screen tall;
  tall.width = 900, tall.height = 640;
  tall.deviceWidth = 960, tall.deviceHeight = 640;
  tall.xOffset = 30;
  tall.verticalLetterbox = true;
  auto v = game::makeLetterboxBars(tall, side, nullptr);
  ASSERT_TRUE(v);
  // Left bar, from the device's edge at -480 to the game's at -450; y runs from top to bottom. Its
  // width of 30 gives 3.75 texture units.
  expectRect(v->quad1->rect(), -480, 320, -450, -320);
  expectRect(v->quad2->rect(), 450, 320, 480, -320);
  expectRect(v->quad2->uvRect(), 0, 0, 3.75, 80);
}

}  // namespace
