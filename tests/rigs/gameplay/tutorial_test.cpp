// The tutorial card on a real layer: its pictures by number, the once-per-save rule of the power
// tutorials, and the fade in and slide out that leave it ready for the next card.
#include "rigs/gameplay/tutorial.hpp"

#include <gtest/gtest.h>

#include "code/elements/layer_element.hpp"
#include "code/res/resource_registry.hpp"
#include "code/util/util.hpp"
#include "engine/gfx/texture.hpp"
#include "rigs/level/level_rig_args.hpp"
#include "shell/constants/game_constants.hpp"
#include "shell/game_state_store.hpp"
#include "shell/shell_context.hpp"
#include "support/res_fixture.hpp"

namespace {

void expectRect(const eng::Rect& r, const eng::Rect& want) {
  EXPECT_EQ(std::vector<double>({r.x0, r.y0, r.x1, r.y1}), std::vector<double>({want.x0, want.y0, want.x1, want.y1}));
}

struct TutorialCardTest : restest::ResFixture {
  restest::InRoot root;
  game::GameStateStore store;
  std::shared_ptr<game::Layer> layer;
  TutorialCardTest() {
    store.gamestate.emplace();
    ctx.state = &store;
    layer = game::makeLayer(env());
  }
  // Runs the card's animation in a thread; the number of frames until it returned.
  int run(std::function<eng::Task<>()> anim) {
    bool done = false;
    game::util::runInThread([](std::function<eng::Task<>()> a, bool* d) -> eng::Task<> {
      co_await a();
      *d = true;
    }(std::move(anim), &done));
    int n = 0;
    while (!done && n < 600) steps(1), ++n;
    return n;
  }
};

TEST_F(TutorialCardTest, ACardWithoutANumberRestsHiddenAndEmptyAndLoadsPicturesOnce) {
  auto card = game::loadTutorialCard(env(), {layer});
  EXPECT_EQ(card->loaded(), 0);
  EXPECT_EQ(card->quad->texture(), nullptr);
  EXPECT_EQ(card->isVisible(), std::optional<bool>(false));
  EXPECT_DOUBLE_EQ(card->getScl().x, 1.1);
  EXPECT_EQ(card->color(), (eng::Color{0, 0, 0, 0}));
  expectRect(card->quad->rect(), {-256, -192, 256, 192});
  expectRect(card->quad->uvRect(), {0, 0.75, 1, 0});

  card->loadTutorial(game::TUTORIAL_CHEAT);
  const auto cheat = card->quad->texture();
  EXPECT_EQ(cheat, game::resTexture("resources/PQTutorial-cheat.png"));
  // The number already loaded keeps its texture even when the quad was changed since.
  card->quad->setTexture(nullptr);
  card->loadTutorial(game::TUTORIAL_CHEAT);
  EXPECT_EQ(card->quad->texture(), nullptr);
  card->loadTutorial(game::TUTORIAL_SHOOTING);
  EXPECT_EQ(card->quad->texture(), game::resTexture("resources/PQTutorial-shoot.png"));
  expectRect(card->quad->rect(), {-256, -192, 256, 192});

  // The rig by name, with a number to load at once; a number without a picture shows nothing.
  const auto r = game::loadRig(env(), "tutorial", {game::layerHandle(layer), game::TUTORIAL_ROCKET});
  auto named = game::tutorialCardOf(r.at(0));
  ASSERT_TRUE(named);
  EXPECT_EQ(named->quad->texture(), game::resTexture("resources/PQTutorial-rocket.png"));
  named->loadTutorial(99);
  EXPECT_EQ(named->quad->texture(), nullptr);
}

TEST_F(TutorialCardTest, APowerTutorialIsNewOncePerSaveAndASeenOneLeavesThePicture) {
  auto card = game::loadTutorialCard(env(), {layer});
  card->loadTutorial(game::TUTORIAL_SHOOTING);
  EXPECT_FALSE(card->registerTutorial(game::TUTORIAL_FIRE));  // not seen: show it now
  EXPECT_EQ(card->loaded(), game::TUTORIAL_FIRE);
  EXPECT_TRUE(store.gamestate->tutorials.count(game::TUTORIAL_FIRE));
  card->loadTutorial(game::TUTORIAL_SHOOTING);
  EXPECT_TRUE(card->registerTutorial(game::TUTORIAL_FIRE));  // seen: nothing changes
  EXPECT_EQ(card->loaded(), game::TUTORIAL_SHOOTING);
  // Recorded in the state, which the next save writes out.
  store.gamestate->tutorials.insert(game::TUTORIAL_BOMB);
  EXPECT_TRUE(card->registerTutorial(game::TUTORIAL_BOMB));
  EXPECT_EQ(card->loaded(), game::TUTORIAL_SHOOTING);
}

TEST_F(TutorialCardTest, FadesInThenSlidesAwayAndComesBackToRest) {
  auto card = game::loadTutorialCard(env(), {layer, game::TUTORIAL_QUEUE});
  const int in = run([card] { return card->animateIn(); });
  EXPECT_NEAR(in, 30, 2);  // 0.5 s
  EXPECT_EQ(card->isVisible(), std::optional<bool>(true));
  EXPECT_EQ(card->color(), (eng::Color{1, 1, 1, 1}));
  bool sawLeft = false;
  game::util::runInThread([](std::shared_ptr<game::TutorialCard> c, bool* left) -> eng::Task<> {
    for (int i = 0; i < 20; ++i) {
      co_await eng::nextFrame();
      if (c->getLoc().x < -400 && c->isVisible().value_or(false)) *left = true;
    }
  }(card, &sawLeft));
  const int out = run([card] { return card->animateOut(); });
  EXPECT_NEAR(out, 15, 2);  // 0.25 s
  EXPECT_TRUE(sawLeft);
  EXPECT_EQ(card->isVisible(), std::optional<bool>(false));
  EXPECT_DOUBLE_EQ(card->getLoc().x, 0);
  EXPECT_EQ(card->color(), (eng::Color{0, 0, 0, 0}));
  // Ready for the next card: it fades in again from transparent.
  EXPECT_NEAR(run([card] { return card->animateIn(); }), 30, 2);
  EXPECT_EQ(card->color(), (eng::Color{1, 1, 1, 1}));
}

}  // namespace
