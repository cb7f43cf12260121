// The front end answers each tap and key as drawn: the game headless at 960 by 640, driven by
// scripted taps and keys in window pixels.
#include <gtest/gtest.h>

#include "engine/input/key.hpp"
#include "rigs/menu/menu_tray_settings.hpp"
#include "scenes/menu/scene_menu_main.hpp"
#include "scenes/menu/scene_menu_world.hpp"
#include "scenes/shop/scene_menu_store_coins.hpp"
#include "shell/game_state_store.hpp"
#include "../../support/game_run.hpp"

namespace {

using testsupport::GameRun;

struct MenuInput : GameRun {
  std::shared_ptr<game::MenuMainScene> title() { return std::dynamic_pointer_cast<game::MenuMainScene>(current()); }
  eng::Task<bool> titleReady() {
    co_return co_await until([&] {
      auto t = title();
      return t && !t->locked;
    });
  }
  void escape() { host->touch().queueKeyPress(eng::Key::Back); }
};

// The world-point bounds of a picture (its touch field: a tap counts inside them).
eng::Rect boundsOf(const eng::Prop& p) {
  const auto b = *p.getBounds();
  const auto m = p.worldMatrix();
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  for (auto [x, y] : {std::pair{b.xMin(), b.yMin()}, {b.xMax(), b.yMin()}, {b.xMin(), b.yMax()}, {b.xMax(), b.yMax()}}) {
    const double wx = m.a * x + m.c * y + m.tx, wy = m.b * x + m.d * y + m.ty;
    x0 = std::min(x0, wx), y0 = std::min(y0, wy), x1 = std::max(x1, wx), y1 = std::max(y1, wy);
  }
  return eng::Rect::spanning(x0, y0, x1, y1);
}
bool overlap(const eng::Rect& a, const eng::Rect& b) {
  return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
}

TEST_F(MenuInput, EachSettingsIconTakesTheTapsOnItsOwnPictureOnly) {
  ASSERT_TRUE(start());
  bool opened = false, dialogAfterSound = true, mutedAfterSound = false, dialogAfterReset = false;
  std::vector<eng::Rect> fields;
  run([&]() -> eng::Task<> {
    if (!co_await titleReady()) co_return;
    co_await tap(-350, -250);  // the settings button: the tray opens upward
    co_await frames(20);
    auto tray = title()->settingsTray;
    opened = !tray->isHidden();
    for (auto& icon : {tray->reset, tray->sound, tray->credits}) fields.push_back(boundsOf(*icon));
    // The middle of the sound icon (ON): the sound goes off, no warning.
    const auto on = fields[1];
    co_await tap((on.xMin() + on.xMax()) / 2, (on.yMin() + on.yMax()) / 2);
    co_await frames(20);
    dialogAfterSound = tray->dialogActive();
    mutedAfterSound = tray->muted;
    // Just inside the top of the sound icon: still the sound, still no warning.
    co_await tap((on.xMin() + on.xMax()) / 2, on.yMax() - 3);
    co_await frames(20);
    dialogAfterSound = dialogAfterSound || tray->dialogActive();
    const auto nuke = fields[0];
    co_await tap((nuke.xMin() + nuke.xMax()) / 2, (nuke.yMin() + nuke.yMax()) / 2);
    co_await frames(20);
    dialogAfterReset = tray->dialogActive();
  });
  ASSERT_TRUE(opened);
  EXPECT_FALSE(dialogAfterSound);
  EXPECT_TRUE(mutedAfterSound);
  EXPECT_TRUE(dialogAfterReset);
  ASSERT_EQ(fields.size(), 3u);
  for (std::size_t i = 0; i < fields.size(); ++i)
    for (std::size_t j = i + 1; j < fields.size(); ++j) EXPECT_FALSE(overlap(fields[i], fields[j])) << i << " and " << j;
}

TEST_F(MenuInput, EscapeOnTheDesktopGoesBackFromWorldSelectAndTheCoinStore) {
  ASSERT_TRUE(start());
  bool selected = false, backToTitle = false, storeOpen = false;
  std::optional<int> storeEvent;
  run([&]() -> eng::Task<> {
    if (!co_await titleReady()) co_return;
    co_await tap(0, -250);  // Play
    selected = co_await until([&] { return std::dynamic_pointer_cast<game::MenuWorldScene>(current()) != nullptr; });
    if (!selected) co_return;
    co_await frames(10);
    escape();
    backToTitle = co_await titleReady();
    if (!backToTitle) co_return;
    auto& nav = *game->context().nav;
    auto store = std::dynamic_pointer_cast<game::MenuStoreCoinsScene>(
        nav.loadScene("scene-menu-store-coins", {lua::Value(0), lua::Value(0)}));
    nav.pushScene(store);
    co_await frames(10);
    storeOpen = current() == store;
    escape();
    co_await frames(2);
    storeEvent = store->lastEvent;
  });
  EXPECT_TRUE(selected);
  EXPECT_TRUE(backToTitle);
  EXPECT_TRUE(storeOpen);
  EXPECT_EQ(storeEvent, game::MenuStoreCoinsScene::EVENT_DONE);
}

}  // namespace
