// The front end answers each tap and key as drawn: the game headless at 960 by 640, driven by
// scripted taps and keys in window pixels.
#include <gtest/gtest.h>

#include "../../support/game_run.hpp"
#include "../../support/menu_fixture.hpp"
#include "engine/input/key.hpp"
#include "rigs/menu/menu_boards.hpp"
#include "rigs/menu/menu_texts.hpp"
#include "rigs/menu/menu_tray_settings.hpp"
#include "rigs/menu/menu_tray_social.hpp"
#include "scenes/menu/scene_menu_main.hpp"
#include "scenes/menu/scene_menu_world.hpp"
#include "scenes/menu/scene_message_ok.hpp"
#include "scenes/shop/scene_menu_commercial.hpp"
#include "scenes/shop/scene_menu_free_coins.hpp"
#include "scenes/shop/scene_menu_store_coins.hpp"
#include "shell/game_state_store.hpp"

namespace {

using testsupport::GameRun;

// Tap positions in these tests are design units measured from the centre of the screen, with y
// growing upward. On the 960 by 640 window, (-350, -250) is the pixel (480 - 350, 320 + 250) =
// (130, 570).
struct MenuInput : GameRun {
  // Null whenever another scene, a popup included, is on top, so dereference it only while the
  // title is current.
  std::shared_ptr<game::MenuMainScene> title() { return std::dynamic_pointer_cast<game::MenuMainScene>(current()); }
  // False when the title never gets ready. The tests then leave their script early, and the
  // untouched starting values of their results make the checks after it fail.
  eng::Task<bool> titleReady() {
    co_return co_await until([&] { return menutest::readyTitle(current()) != nullptr; });
  }
  // Only queues the key: await frames or a condition before looking at its effect.
  void escape() { host->touch().queueKeyPress(eng::Key::Back); }
};

using menutest::worldBounds;
// The comparisons are strict, so rectangles that merely share an edge do not overlap: one ending
// at x = 100 and one starting there give 100 < 100, which is false.
bool overlap(const eng::Rect& a, const eng::Rect& b) {
  return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
}

TEST_F(MenuInput, EachSettingsIconTakesTheTapsOnItsOwnPictureOnly) {
  ASSERT_TRUE(start());
  // Each flag starts at the value that fails its check, so a script that stops early cannot pass.
  bool opened = false, dialogAfterSound = true, mutedAfterSound = false, dialogAfterReset = false;
  std::vector<eng::Rect> fields;
  run([&]() -> eng::Task<> {
    if (!co_await titleReady()) co_return;
    co_await tap(-350, -250);  // the settings button: the tray opens upward
    co_await frames(20);
    auto tray = title()->settingsTray;
    opened = !tray->isHidden();
    // The order fixes the indices used below: 0 is reset, 1 sound, 2 credits. The bounds are read
    // once the tray has had its 20 frames to open.
    for (auto& icon : {tray->reset, tray->sound, tray->credits}) fields.push_back(worldBounds(*icon));
    // The middle of the sound icon (ON): the sound goes off, no warning.
    const auto on = fields[1];
    co_await tap((on.xMin() + on.xMax()) / 2, (on.yMin() + on.yMax()) / 2);
    co_await frames(20);
    dialogAfterSound = tray->dialogActive();
    // Read before the next tap, which lands on the same icon and may switch the sound again.
    mutedAfterSound = tray->muted;
    // Just inside the top of the sound icon: still the sound, still no warning.
    co_await tap((on.xMin() + on.xMax()) / 2, on.yMax() - 3);
    co_await frames(20);
    // Keeps a warning seen after either of the two taps.
    dialogAfterSound = dialogAfterSound || tray->dialogActive();
    const auto nuke = fields[0];
    // Reset goes last because the warning it raises would spoil the sound checks.
    co_await tap((nuke.xMin() + nuke.xMax()) / 2, (nuke.yMin() + nuke.yMax()) / 2);
    co_await frames(20);
    dialogAfterReset = tray->dialogActive();
  });
  // Fatal checks belong out here: ASSERT macros leave with a plain return, which a coroutine may
  // not contain.
  ASSERT_TRUE(opened);
  EXPECT_FALSE(dialogAfterSound);
  EXPECT_TRUE(mutedAfterSound);
  EXPECT_TRUE(dialogAfterReset);
  ASSERT_EQ(fields.size(), 3u);
  for (std::size_t i = 0; i < fields.size(); ++i)
    for (std::size_t j = i + 1; j < fields.size(); ++j)
      EXPECT_FALSE(overlap(fields[i], fields[j])) << i << " and " << j;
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
    // Holding the scene here lets the test read its last event after Escape, whether or not it is
    // still on the stack.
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
  // An empty optional equals no value, so a store that reported no event fails here.
  EXPECT_EQ(storeEvent, game::MenuStoreCoinsScene::EVENT_DONE);
}

// The message popup on top, or none.
std::optional<std::string> messageShown(GameRun& r) {
  auto m = std::dynamic_pointer_cast<game::MessageOkScene>(r.current());
  if (!m) return std::nullopt;
  return m->shown;
}

TEST_F(MenuInput, ButtonsOfPhoneServicesSaySoOnTheDesktop) {
  ASSERT_TRUE(start());
  const std::string notHere(game::menu::texts::kNotAvailableHere);
  std::vector<std::pair<std::string, std::optional<std::string>>> said;
  bool offerUp = false;
  std::optional<int> offerEvent;
  run([&]() -> eng::Task<> {
    if (!co_await titleReady()) co_return;
    // Closes the message on top with its OK (below the box's centre).
    auto dismiss = [&]() -> eng::Task<> {
      // Without a message up, this tap would land on whatever screen is on top.
      if (messageShown(*this)) co_await tap(0, -75);
      // Closing a message uncovers either the title or the free-coins popup, depending on where
      // the tap was made, so both end the wait.
      co_await until([&] { return title() || std::dynamic_pointer_cast<game::MenuFreeCoinsScene>(current()); }, 120);
    };
    co_await tap(340, 247);  // the registration banner
    co_await frames(5);
    said.emplace_back("SIGN UP!", messageShown(*this));
    co_await dismiss();
    auto popup = std::dynamic_pointer_cast<game::MenuFreeCoinsScene>(nav().loadScene("scene-menu-free-coins", {}));
    nav().pushPopup(popup);
    co_await frames(5);
    // The first entry must spell out std::pair: the list's element type is deduced from it, and
    // the bare braces after it convert to that type.
    for (auto [name, row] : {std::pair{"INVITE", popup->invite},
                             {"REGISTER", popup->registration},
                             {"VIDEO", popup->video},
                             {"OFFERS", popup->offerWall}}) {
      const auto b = worldBounds(*row);
      co_await tap((b.xMin() + b.xMax()) / 2, (b.yMin() + b.yMax()) / 2);
      co_await frames(5);
      said.emplace_back(name, messageShown(*this));
      // The popup has to be on top again before the next row is tapped.
      co_await dismiss();
    }
    nav().popScene();
    co_await frames(2);
    // The commercial's WATCH says so too, and the offer stays up for its No.
    auto ad = std::dynamic_pointer_cast<game::MenuCommercialScene>(
        nav().loadScene("scene-menu-commercial", {0, 0, lua::Value(2)}));
    nav().pushPopup(ad);
    co_await frames(5);
    const auto yes = worldBounds(*ad->yes), no = worldBounds(*ad->no);
    co_await tap((yes.xMin() + yes.xMax()) / 2, (yes.yMin() + yes.yMax()) / 2);
    co_await frames(5);
    said.emplace_back("WATCH", messageShown(*this));
    // The dismiss helper does not fit here: it waits for the title or the free-coins popup, and
    // the screen uncovered now is the commercial.
    if (messageShown(*this)) co_await tap(0, -75);
    // The offer must be back on top and must not have reported an event because of WATCH.
    offerUp = co_await until([&] { return current() == ad; }, 120) && !ad->lastEvent;
    co_await tap((no.xMin() + no.xMax()) / 2, (no.yMin() + no.yMax()) / 2);
    offerEvent = ad->lastEvent;
  });
  // The banner, four rows and WATCH make six. Without this check an empty list would pass the loop
  // below unnoticed.
  ASSERT_EQ(said.size(), 6u);
  for (const auto& [name, message] : said) EXPECT_EQ(message, notHere) << name;
  EXPECT_TRUE(offerUp);
  EXPECT_EQ(offerEvent, game::MenuCommercialScene::EVENT_DONE);
}

// Offline (no cloud answers here), the leaderboard panel says so in its first row instead of
// "Populating" forever, and its backdrop hides the title: nothing of it shows between the rows.
TEST_F(MenuInput, TheLeaderboardPanelIsOpaqueAndSaysWhenTheBoardsAreOffline) {
  ASSERT_TRUE(start());
  std::vector<std::string> names;
  std::optional<eng::Rect> backdrop;
  bool opened = false;
  run([&]() -> eng::Task<> {
    if (!co_await titleReady()) co_return;
    // Fetched while the title is on top, since title() gives null once a message covers it.
    auto boards = title()->socialTray->boards;
    co_await tap(350, -250);  // the social tray
    co_await frames(20);
    co_await tap(350, 0);  // leaderboards
    co_await frames(30);
    co_await tap(120, -80);  // NO to the nickname prompt
    opened = co_await until([&] { return boards->isActive(); }, 120);
    co_await frames(30);
    if (messageShown(*this)) co_await tap(0, -75);  // the notice about achievements
    co_await frames(60);
    capture("menu-boards-offline");
    for (auto& r : boards->boardRows) names.push_back(r.name->text());
    // An unset visibility counts as visible. A hidden backdrop or one without bounds leaves the
    // optional empty, which fails the later check.
    if (boards->backdrop->isVisible().value_or(true) && boards->backdrop->getBounds())
      backdrop = worldBounds(*boards->backdrop);
  });
  ASSERT_TRUE(opened);
  // Must precede the indexing below, which would read past the end of a shorter list.
  ASSERT_EQ(names.size(), 20u);
  EXPECT_EQ(names[0], game::menu::texts::kBoardsOffline);
  for (std::size_t i = 1; i < names.size(); ++i) EXPECT_EQ(names[i], "") << i;
  ASSERT_TRUE(backdrop);
  // Half of 960 is 480 and half of 640 is 320, so the backdrop has to reach every screen edge and
  // may extend beyond it.
  EXPECT_LE(backdrop->xMin(), -480);
  EXPECT_GE(backdrop->xMax(), 480);
  EXPECT_LE(backdrop->yMin(), -320);
  EXPECT_GE(backdrop->yMax(), 320);
}

}  // namespace
