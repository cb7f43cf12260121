// The in-game coin store panel: the question first or straight open, the slides, the backdrop
// switch, the back button through an owner's wrapper, the offer wall, and Android's back key.
#include "rigs/shop/menu_store_oval.hpp"

#include <gtest/gtest.h>

#include "../../support/menu_fixture.hpp"
#include "engine/platform/fake/offer_network.hpp"
#include "engine/platform/platform.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/shop/shop_analytics.hpp"

namespace {

using game::StoreOval;

// Opens and closes the coin store panel in a real scene by taps at fixed places and steps of the
// menu's clock. A panel is built with build(), opened by prompt() or toggle(), and left to
// settle() before its resting state is read. A watcher set in the constructor records the shop
// events, each with one detail: where the panel was opened from, or the number of coins. Those
// records show which actions count as an opening or closing.
struct Oval : menutest::MenuFixture {
  // Members are initialised in the order they are declared, so the scene has to stand before the
  // layer made from its environment.
  std::shared_ptr<game::Scene> scene = game::Scene::create(nav.get());
  std::shared_ptr<game::Layer> layer = game::makeLayer(scene->env());
  std::vector<std::pair<std::string, std::string>> events;  // name, openedFrom or coins
  eng::Platform platform;
  eng::FakeOfferNetwork* offers = nullptr;

  Oval() {
    scene->pushLayer(layer);
    nav->gotoScene(scene);
    game::shop::watchEvents([this](const std::string& name, const std::optional<eng::Json>& data) {
      std::string detail;
      if (data && data->contains("openedFrom")) detail = (*data)["openedFrom"].get<std::string>();
      if (data && data->contains("coins")) detail = std::to_string((*data)["coins"].get<int>());
      events.emplace_back(name, detail);
    });
  }
  // The watcher holds a pointer to this fixture, so it is removed before the fixture goes; a later
  // event would otherwise write to a dead list.
  ~Oval() override { game::shop::watchEvents({}); }

  std::shared_ptr<StoreOval> build(bool watermark = true) {
    game::MenuStoreOvalDef d;
    d.layer = layer;
    d.watermark = watermark;
    d.basePriority = 100;
    return game::loadMenuStoreOval(scene->env(), d);
  }
  // Call this before build(): the test that needs the offer wall sets the network and flags first
  // and then makes a new panel.
  void withOfferWall() {
    auto o = std::make_unique<eng::FakeOfferNetwork>();
    // The platform takes ownership of the network, so a plain pointer is kept for reading its
    // recorded calls.
    offers = o.get();
    platform.offers = std::move(o);
    ctx.platform = &platform;
    ctx.flags.DEVICE = true;
    ctx.flags.USE_TAPJOY = true;
  }
  // Lets a slide finish (0.25 s) with a little to spare.
  void settle() { step(20); }
};

TEST_F(Oval, APromptAnsweredNoLeavesItClosedAndOKOpensItWithoutAnEvent) {
  auto o = build();
  o->prompt();
  step(2);
  EXPECT_TRUE(o->promptDialog->isVisible().value_or(false));
  // The panel counts as active while only its question is on screen, before it has slid open.
  EXPECT_TRUE(o->isActive());
  tap(120, -30);  // No
  EXPECT_TRUE(o->isHidden());
  EXPECT_FALSE(o->isActive());
  EXPECT_FALSE(o->promptDialog->isVisible().value_or(false));

  o->prompt();
  step(2);
  tap(-120, -30);  // OK
  EXPECT_FALSE(o->isHidden());
  EXPECT_TRUE(o->isAnimating());
  settle();
  EXPECT_FALSE(o->isAnimating());
  EXPECT_TRUE(o->isActive());
  EXPECT_NEAR(o->panel->getLoc().y, StoreOval::kOpenY, 1e-9);
  EXPECT_TRUE(events.empty());
  // Closing without naming a place is recorded as "unknown". It is the first event here, because
  // opening through the question sent none.
  o->toggleShow(std::nullopt);
  settle();
  EXPECT_TRUE(o->isHidden());
  EXPECT_FALSE(o->isActive());
  EXPECT_NEAR(o->panel->getLoc().y, StoreOval::kClosedY, 1e-9);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], std::make_pair(std::string("closeCoinStore"), std::string("unknown")));
}

TEST_F(Oval, ItsBackButtonRunsTheOwnersWrapperAndTheFieldsAnswerOnlyWhileIdle) {
  auto o = build();
  int wrapped = 0;
  // The original function is copied before it is replaced. A wrapper that called the field itself
  // would call itself without end.
  auto kept = o->toggleShow;
  o->toggleShow = [&wrapped, kept](const std::optional<std::string>&) {
    ++wrapped;
    kept(std::nullopt);
  };
  tap(-360, -230);  // hidden: the back field does nothing
  EXPECT_EQ(wrapped, 0);
  o->toggle("pause");
  EXPECT_FALSE(o->isAnimating());  // the slide starts on the next frame
  step(2);
  EXPECT_TRUE(o->isAnimating());
  tap(-360, -230);  // mid-slide: nothing either
  EXPECT_EQ(wrapped, 0);
  settle();
  EXPECT_TRUE(o->back->isVisible().value_or(false));
  tap(-360, -230);
  EXPECT_EQ(wrapped, 1);
  settle();
  EXPECT_TRUE(o->isHidden());
  EXPECT_FALSE(o->background->isVisible().value_or(true));
  // The two ignored taps left no trace: there is one opening and one closing.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], std::make_pair(std::string("openCoinStore"), std::string("pause")));
  EXPECT_EQ(events[1], std::make_pair(std::string("closeCoinStore"), std::string("unknown")));
}

TEST_F(Oval, TheBackdropShowsOnlyWithTheWatermarkAndFadesIn) {
  for (bool watermark : {true, false}) {
    SCOPED_TRACE(watermark);
    auto o = build(watermark);
    bool everShown = false;
    // The second round checks that the panel can be opened again after closing, with the same
    // result.
    for (int round = 0; round < 2; ++round) {
      o->toggle();
      for (int i = 0; i < 20; ++i) {
        step();
        // The backdrop is looked at after every frame, so even a short flash without the watermark
        // would be caught.
        everShown |= o->backdrop->isVisible().value_or(false);
      }
      EXPECT_EQ(o->driftAttached, true);
      o->toggle();
      settle();
      EXPECT_FALSE(o->driftAttached);
      EXPECT_FALSE(o->backdrop->isVisible().value_or(false));
    }
    EXPECT_EQ(everShown, watermark);
    // The switch also works on a finished panel: one built without the watermark shows its
    // backdrop at the next opening.
    o->setWatermark(true);
    o->toggle();
    settle();
    EXPECT_TRUE(o->backdrop->isVisible().value_or(false));
    // The fade has ended by now, so the backdrop is fully opaque.
    EXPECT_FLOAT_EQ(o->backdrop->color().a, 1.f);
    o->toggle();
    settle();
  }
}

TEST_F(Oval, TheFreeCoinsFieldOpensTheOfferWallOnlyWhereTheNetworkIsOn) {
  auto plain = build();
  plain->toggle();
  settle();
  tap(0, -250);
  EXPECT_EQ(events.size(), 1u);  // the opening only
  plain->toggle();
  settle();

  withOfferWall();
  store.gamestate->coins = 42;
  // The first panel's opening and closing are dropped, so the list holds only what the second one
  // sends.
  events.clear();
  auto o = build();
  EXPECT_EQ(o->freeCoins->index(), static_cast<unsigned>(SD_STORE_FREE_COINS_ICON));
  o->toggle();
  settle();
  tap(0, -250);
  EXPECT_EQ(offers->calls.count("showOfferWall"), 1u);
  ASSERT_EQ(events.size(), 2u);
  // The event carries the player's coins at that moment, the 42 set above, after the opening
  // event.
  EXPECT_EQ(events[1], std::make_pair(std::string("goTapjoy"), std::string("42")));
}

TEST_F(Oval, OnAndroidTheBackButtonIsGoneAndTheBackKeyClosesThePanel) {
  // The flag is set before the panel is built, and the panel then comes without its back button.
  ctx.flags.ANDROID_DEVICE = true;
  auto o = build();
  o->toggle();
  settle();
  EXPECT_FALSE(o->back->isVisible().value_or(false));
  // A tap where the button would be does nothing, so the panel stays open for the key.
  tap(-360, -230);
  EXPECT_FALSE(o->isHidden());
  // The result is true because the open panel takes the key press.
  EXPECT_TRUE(touch.pressBack());
  settle();
  EXPECT_TRUE(o->isHidden());
}

}  // namespace
