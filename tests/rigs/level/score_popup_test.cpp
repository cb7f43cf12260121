// The score popup on a real layer: digits centred on the point, a rise of 20 then a fading rise of
// 20, and the digits gone after a second.
#include "rigs/level/score_popup.hpp"

#include <gtest/gtest.h>

#include "code/elements/layer_element.hpp"
#include "code/res/sprite_decks.hpp"
#include "engine/gfx/prop.hpp"
#include "support/res_fixture.hpp"

namespace {

struct ScorePopupRig : restest::ResFixture {
  restest::InRoot root;
  ScorePopupRig() { game::registerFontsAndSpriteDecks(); }
};

TEST_F(ScorePopupRig, RisesFadesAndLeavesTheLayer) {
  auto layer = game::makeLayer(env());
  auto popup = game::loadScorePopup(env(), {layer});
  popup->popup(100, 50, 250);
  popup->popup(100, 50, 7);  // a second number at the same point does not wait for the first
  auto props = layer->props();
  ASSERT_EQ(props.size(), 4u);
  const double xs[] = {77, 99, 122, 100};
  for (std::size_t i = 0; i < props.size(); ++i) {
    EXPECT_DOUBLE_EQ(props[i]->getWorldLoc().x, xs[i]);
    EXPECT_DOUBLE_EQ(props[i]->getWorldLoc().y, 50);
  }
  steps(31);  // half a second, and the frame in which the thread starts
  EXPECT_NEAR(props[0]->getWorldLoc().y, 70, 1e-6);
  EXPECT_NEAR(props[0]->drawColor().a, 1, 1e-6);
  steps(15);
  EXPECT_GT(props[1]->getWorldLoc().y, 70);
  EXPECT_LT(props[1]->drawColor().a, 0.8);
  steps(14);
  ASSERT_FALSE(layer->props().empty());
  EXPECT_NEAR(props[2]->getWorldLoc().y, 90, 1);  // one frame short of the top
  EXPECT_LT(props[2]->drawColor().a, 0.05);
  int frames = 60;
  while (!layer->props().empty() && frames < 70) {
    steps(1);
    ++frames;
  }
  EXPECT_LE(frames, 63);  // out of the layer a second after the call, give or take the waits' frames
}

}  // namespace
