// The screen tour: the whole game headless, driven by taps from a fresh save to each screen a
// player meets, every screen at rest written to out/screens/<name>.png (other hosts under
// out/screens/<host>/) with a contact sheet of them all, and checked from the element tree and the
// frame: no two texts or buttons overlap, none leaves its panel or the screen, buttons' fields
// keep apart, and every text reaches 4.5:1 against what is drawn behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "code/elements/navigator.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/textbox.hpp"
#include "code/kinds/touch_field.hpp"
#include "code/elements/layer_element.hpp"
#include "engine/gfx/image.hpp"
#include "engine/gfx/renderer.hpp"
#include "rigs/menu/menu_boards.hpp"
#include "rigs/menu/menu_name_enter.hpp"
#include "rigs/menu/menu_tray_settings.hpp"
#include "rigs/menu/menu_tray_social.hpp"
#include "rigs/shop/shop_list.hpp"
#include "scenes/menu/scene_menu_main.hpp"
#include "scenes/menu/scene_menu_world.hpp"
#include "scenes/menu/scene_message_ok.hpp"
#include "scenes/shop/list_shop.hpp"
#include "scenes/shop/scene_menu_commercial.hpp"
#include "scenes/shop/scene_menu_free_coins.hpp"
#include "scenes/shop/scene_menu_poor.hpp"
#include "scenes/shop/scene_menu_store.hpp"
#include "scenes/shop/scene_menu_store_coins.hpp"
#include "shell/game_state_store.hpp"
#include "support/game_run.hpp"
#include "support/screen_check.hpp"

namespace {

using testsupport::screens::Finding;
using testsupport::screens::PairRow;

// What the design does on purpose.
const PairRow kStackedByDesign[] = {
    {"credits", "off screen", "-PELLOQUIN-", "", "the roll is taller than the screen and scrolls through it"},
};

// Faults the tour still finds, each row to be removed when it is mended: screen, fault, elements.
const PairRow kOpenFaults[] = {
    {"settings-tray", "fields overlap", "menuMain#22", "menuMain#9", "the reset burst's field covers the top of ON"},
    {"settings-tray", "leaves its panel", "menuMain#9", "menuMain#7", "ON stands on the tray's top edge"},
    {"reset-warning", "leaves its panel", "menuMain#", "popUp#1", "PLAY, S and @ are drawn over the warning"},
    {"nickname-prompt", "leaves its panel", "menuMain#", "popUp#1", "PLAY, S and @ are drawn over the prompt"},
    {"nickname-prompt", "contrast", "Enter your nickname", "", "white text on the cream box"},
    {"social-tray", "leaves its panel", "menuMain#", "menuMain#7", "an icon past the tray's end (ipad, android)"},
    {"credits", "contrast", "-PELLOQUIN-", "", "white roll over sky, logo and PLAY with no backing"},
    {"nickname-keyboard", "contrast", "*", "", "white letters on white keys, white prompt in a white field"},
    {"nickname-keyboard", "fields overlap", "[space]", "[space]", "the space bar over its neighbour (ipad)"},
    {"boards", "leaves its panel", "Populating", "boards#6", "the offline notice runs out of its rows"},
    {"boards", "leaves its panel", "boards#", "boards#1", "tabs and BACK stand on the panel's frame"},
    {"boards-notice", "contrast", "Enter a nickname", "", "white text on the cream message box"},
    {"world-forest", "contrast", "0%", "", "the completion on the light panel"},
    {"world-cave", "leaves its panel", "1000", "worldSelect#", "the price over the padlock, out of it"},
    {"world-cave", "contrast", "1000", "", "the price on the padlock"},
    {"world-city", "leaves its panel", "1000", "worldSelect#", "the price over the padlock, out of it"},
    {"world-city", "contrast", "1000", "", "the price on the padlock"},
    {"world-unlock-question", "contrast", "Unlock for", "", "white text on the cream box"},
    {"shop-wear", "contrast", "*", "", "row names and prices on the light rows"},
    {"shop-wear", "off screen", "*", "", "the 4th row below the list and the screen"},
    {"shop-wear", "spills out of its box", "*", "", "row names wider than their boxes"},
    {"shop-items", "contrast", "*", "", "row names, lines and prices on the light rows; the title"},
    {"shop-items", "off screen", "*", "", "the 4th row below the list and the screen"},
    {"shop-items", "spills out of its box", "Wheel Spin", "", "row names wider than their boxes"},
    {"shop-items", "overlap", "Wheel Spin", "0 spins", "a row's name over its second line"},
    {"purchase-question", "contrast", "*", "", "white question on the cream box; the rows as in the shop"},
    {"purchase-question", "off screen", "*", "", "the 4th row below the list and the screen"},
    {"purchase-question", "spills out of its box", "Wheel Spin", "", "row names wider than their boxes"},
    {"purchase-question", "overlap", "*", "*", "the rows show beside and through the question's box"},
    {"shop-coins", "leaves its panel", "Coins", "itemStore#2", "the title stands out of its sign"},
    {"shop-coins", "contrast", "Free Coins", "", "the row's words on the light row"},
};

struct ScreenTour : testsupport::GameRun {
  std::string profile = "linux";
  bool contrast = true;
  std::vector<Finding> findings;
  std::vector<std::string> shots, missed;
  std::vector<eng::Image> sheet;

  std::filesystem::path folder() const {
    auto f = source / "out" / "screens";
    return profile == "linux" ? f : f / profile;
  }
  // Writes this frame as NAME.png and checks it; `targets` are the pictures its owner hit-tests.
  eng::Task<> shoot(std::string name, std::vector<const eng::Prop*> targets) {
    std::filesystem::create_directories(folder());
    const auto path = (folder() / (name + ".png")).string();
    std::filesystem::remove(path);
    host->captureFrame(host->frameNumber(), path);
    std::vector<const eng::Layer*> own;
    for (const auto& l : current()->getLayers()) own.push_back(l.get());
    auto screen = testsupport::screens::readScreen(name, game->context().renderer->renderPasses(), own, targets);
    co_await frames(1);
    auto frame = eng::loadImage(path);
    if (!frame) {
      missed.push_back(name + " (no frame)");
      co_return;
    }
    testsupport::screens::keepSeen(screen, *frame);
    if (std::getenv("TOUR_DUMP") && name == std::getenv("TOUR_DUMP"))
      for (const auto& i : screen.items)
        std::printf("%d %-40s %7.1f %7.1f %7.1f %7.1f\n", static_cast<int>(i.kind), i.label.c_str(), i.box.xMin(),
                    i.box.yMin(), i.box.xMax(), i.box.yMax());
    screen.width = frame->width;
    screen.height = frame->height;
    shots.push_back(name);
    for (auto& f : testsupport::screens::checkLayout(screen)) findings.push_back(std::move(f));
    if (contrast)
      for (auto& f : testsupport::screens::checkContrast(screen, *frame)) findings.push_back(std::move(f));
    sheet.push_back(std::move(*frame));
  }
  eng::Task<> shoot(const char* name) { return shoot(std::string(name), std::vector<const eng::Prop*>{}); }
  eng::Task<> shoot(const char* name, std::vector<const eng::Prop*> targets) { return shoot(std::string(name), std::move(targets)); }
  // The pictures given, as hit-test targets (a braced list inside a coroutine trips the compiler).
  template <class... P>
  static std::vector<const eng::Prop*> targetsOf(const P*... p) {
    return std::vector<const eng::Prop*>{p...};
  }
  void miss(const std::string& name) { missed.push_back(name); }

  // A tap at a window pixel.
  eng::Task<> tapWindow(eng::Vec2 w) {
    auto& t = host->touch();
    t.queueTouch({eng::TouchEvent::Kind::Down, 1, w.x, w.y});
    co_await frames(3);
    t.queueTouch({eng::TouchEvent::Kind::Up, 1, w.x, w.y});
    co_await frames(3);
  }
  // A tap on the middle of a picture (on its own layer, or the one given).
  static eng::Vec2 middle(const eng::Prop& p, const eng::Layer& layer) {
    const auto b = p.getBounds().value_or(eng::Rect{});
    const auto w = p.modelToWorld(b.centerX(), b.centerY());
    return layer.worldToWnd(w.x, w.y);
  }
  eng::Task<> tapOn(const game::Sprite& s) {
    if (auto l = s.getLayer()) co_await tapWindow(middle(s, *l));
  }
  eng::Task<> tapOn(const eng::Prop& p, const eng::Layer& layer) { co_await tapWindow(middle(p, layer)); }

  std::shared_ptr<game::MenuMainScene> title() { return std::dynamic_pointer_cast<game::MenuMainScene>(current()); }
  std::shared_ptr<game::MenuWorldScene> worldSelect() {
    return std::dynamic_pointer_cast<game::MenuWorldScene>(current());
  }
  eng::Task<bool> titleReady() {
    co_return co_await until([&] {
      auto t = title();
      return t && !t->locked;
    });
  }

  // The title and its trays, boards, credits and the nickname flow.
  eng::Task<> frontEnd() {
    if (!co_await titleReady()) {
      miss("title");
      co_return;
    }
    co_await frames(30);
    auto t = title();
    co_await shoot("title");
    auto tray = t->settingsTray;
    co_await tapOn(*t->settings);
    co_await frames(25);
    co_await shoot("settings-tray", targetsOf(tray->reset.get(), tray->sound.get(), tray->credits.get()));
    co_await tapOn(*tray->reset);
    if (co_await until([&] { return tray->dialogActive(); }, 30)) {
      co_await frames(20);
      co_await shoot("reset-warning", targetsOf(tray->ok.get(), tray->no.get()));
      co_await tapOn(*tray->no);
      co_await frames(10);
    } else {
      miss("reset-warning");
    }
    co_await tapOn(*tray->credits);
    if (co_await until([&] { return tray->creditsActive(); }, 30)) {
      co_await frames(240);
      co_await shoot("credits");
      co_await tapWindow({20, 20});  // beside the roll: it closes
      co_await frames(30);
    } else {
      miss("credits");
    }
    if (!tray->isHidden()) co_await tapOn(*t->settings);
    co_await frames(20);

    auto social = t->socialTray;
    co_await tapOn(*t->social);
    co_await frames(25);
    co_await shoot("social-tray", targetsOf(social->boardsIcon.get(), social->middleIcon.get(), social->postIcon.get()));
    co_await tapOn(*social->boardsIcon);
    if (!co_await until([&] { return t->shared->dialogOn; }, 60)) {
      miss("nickname-prompt");
      co_return;
    }
    co_await frames(20);
    co_await shoot("nickname-prompt", targetsOf(social->promptOk.get(), social->promptNo.get()));
    co_await tapOn(*social->promptOk);
    auto keys = social->keyboard;
    if (co_await until([&] { return keys->typing; }, 60)) {
      co_await frames(40);
      std::vector<const eng::Prop*> targets;
      for (const auto& k : keys->keys) targets.push_back(k.sprite.get());
      targets.push_back(keys->backspace.sprite.get());
      targets.push_back(keys->enter.sprite.get());
      targets.push_back(keys->space.sprite.get());
      co_await shoot("nickname-keyboard", targets);
      for (const char c : std::string_view("WOLF"))
        for (const auto& k : keys->keys)
          if (k.ch == c) co_await tapOn(*k.sprite);
      co_await tapOn(*keys->enter.sprite);
    } else {
      miss("nickname-keyboard");
    }
    if (!co_await until([&] { return social->boards->isActive(); }, 300)) {
      miss("boards");
      co_return;
    }
    co_await frames(40);
    // Without a player id the panel says so in the message popup over it; its OK leaves it.
    if (auto note = std::dynamic_pointer_cast<game::MessageOkScene>(current())) {
      co_await shoot("boards-notice");
      co_await tapWindow(window(0, -75));
      co_await frames(30);
    }
    auto boards = social->boards;
    co_await shoot("boards", targetsOf(boards->boardsTab.get(), boards->achievementsTab.get(), boards->back.get()));
    co_await tapOn(*boards->back);
    co_await until([&] { return !boards->isActive(); }, 120);
    co_await frames(30);
  }

  // World select, each world, the unlock question and the not-enough-coins popup.
  eng::Task<> worlds() {
    auto t = title();
    if (!t) {
      miss("world-forest");
      co_return;
    }
    game->store().gamestate->coins = 1000;
    co_await tapOn(*t->play);
    if (!co_await until([&] { return worldSelect() != nullptr; })) {
      miss("world-forest");
      co_return;
    }
    auto w = worldSelect();
    co_await frames(40);
    co_await shoot("world-forest");
    static const char* const kNext[] = {"world-cave", "world-city", "world-soon"};
    for (const char* name : kNext) {
      co_await tapOn(*w->nextZone, *w->layer);
      co_await frames(50);
      co_await shoot(name);
      if (std::string(name) == "world-cave") {
        co_await tapOn(*w->panels[1].picture);
        if (co_await until([&] { return w->select->getState() == w->confirm; }, 60)) {
          co_await frames(30);
          co_await shoot("world-unlock-question", targetsOf(w->ok.get(), w->no.get()));
          co_await tapOn(*w->no);
          co_await frames(20);
        } else {
          miss("world-unlock-question");
        }
        game->store().gamestate->coins = 999;
        co_await tapOn(*w->panels[1].picture);
        if (co_await until([&] { return std::dynamic_pointer_cast<game::MenuPoorScene>(current()) != nullptr; }, 120)) {
          co_await frames(30);
          auto poor = std::dynamic_pointer_cast<game::MenuPoorScene>(current());
          co_await shoot("not-enough-coins");
          co_await tapOn(*poor->close);
          co_await until([&] { return w->select->getState() == w->idle; }, 120);
          co_await frames(10);
        } else {
          miss("not-enough-coins");
        }
      }
    }
    // Back to the title: the back button, or the back key where the host has no button.
    if (w->back->isVisible().value_or(false) && w->back->getLayer())
      co_await tapOn(*w->back);
    else
      host->touch().pressBack();
    co_await titleReady();
    co_await frames(20);
  }

  // The shops and coin popups, pushed over the title as their openers push them.
  eng::Task<> shops() {
    if (!title()) {
      miss("shop-hub");
      co_return;
    }
    auto& nav = this->nav();
    auto hub = std::dynamic_pointer_cast<game::MenuStoreScene>(nav.loadScene("scene-menu-store", {}));
    nav.pushScene(hub);
    co_await frames(40);
    co_await shoot("shop-hub");
    // Leaves a shop screen by its close button, or by the back key where it has none.
    auto leave = [this](game::shop::ShopFrame& f) -> eng::Task<> {
      if (f.close && f.close->getLayer())
        co_await tapOn(*f.close);
      else
        host->touch().pressBack();
      co_await frames(10);
    };
    const std::pair<const char*, game::Sprite*> kShops[] = {{"shop-wear", hub->wearButton.get()},
                                                            {"shop-items", hub->itemsButton.get()}};
    for (const auto& [name, button] : kShops) {
      co_await tapOn(*button);
      co_await frames(30);
      auto shop = std::dynamic_pointer_cast<game::ListShopScene>(current());
      if (!shop || shop == nullptr) {
        miss(name);
        continue;
      }
      co_await shoot(name);
      if (std::string_view(name) == "shop-items") {
        co_await tapOn(*shop->rows.at(1).icon);  // a spin: the purchase question
        co_await frames(30);
        co_await shoot("purchase-question");
        co_await tapWindow(window(100, -39));  // No
        co_await frames(10);
      }
      co_await leave(*shop->frame);
    }
    co_await tapOn(*hub->coinsButton);
    if (co_await until([&] { return std::dynamic_pointer_cast<game::MenuStoreCoinsScene>(current()) != nullptr; }, 30)) {
      co_await frames(40);
      co_await shoot("shop-coins");
      co_await leave(*std::dynamic_pointer_cast<game::MenuStoreCoinsScene>(current())->frame);
    } else {
      miss("shop-coins");
    }
    if (current() == hub) co_await leave(*hub->frame);
    auto handler = game->lua().makeFunction("onCoinsChanged", [](lua::Args&) -> std::vector<lua::Value> { return {}; });
    auto free = std::dynamic_pointer_cast<game::MenuFreeCoinsScene>(
        nav.loadScene("scene-menu-free-coins", {0, 0, lua::Value(handler)}));
    nav.pushPopup(free);
    co_await frames(30);
    co_await shoot("free-coins");
    nav.popScene();
    co_await frames(5);
    auto ad = nav.loadScene("scene-menu-commercial", {0, 0, lua::Value(2)});
    nav.pushPopup(ad);
    co_await frames(30);
    co_await shoot("commercial");
    nav.popScene();
    co_await frames(5);
  }

  // Runs the tour and reports what it found beyond the tables.
  void tour(const std::string& host) {
    profile = host;
    ASSERT_TRUE(start(host));
    run([&]() -> eng::Task<> {
      co_await frontEnd();
      co_await worlds();
      co_await shops();
    });
    std::string sheetName = "contact-sheet.png";
    eng::savePng(testsupport::screens::contactSheet(sheet), (folder() / sheetName).string());
    EXPECT_TRUE(missed.empty()) << "screens not reached: " << ::testing::PrintToString(missed);
    static std::vector<bool> used(std::size(kOpenFaults), false);
    static int tours = 0;
    ++tours;
    for (const auto& f : findings) {
      if (std::any_of(std::begin(kStackedByDesign), std::end(kStackedByDesign),
                      [&](const PairRow& r) { return r.fault[0] && r.matches(f); }))
        continue;
      bool open = false;
      for (std::size_t k = 0; k < std::size(kOpenFaults); ++k)
        if (kOpenFaults[k].fault[0] && kOpenFaults[k].matches(f)) used[k] = open = true;
      if (!open) ADD_FAILURE() << f.str();
    }
    // Once every host has toured, a row that matched nothing is mended.
    if (tours == 3)
      for (std::size_t k = 0; k < std::size(kOpenFaults); ++k)
        if (kOpenFaults[k].fault[0] && !used[k])
          ADD_FAILURE() << "mended, remove its row: " << kOpenFaults[k].screen << ": " << kOpenFaults[k].fault << ": "
                        << kOpenFaults[k].a << " / " << kOpenFaults[k].b;
  }
};

TEST_F(ScreenTour, EveryScreenAtRestReadsAndKeepsItsElementsApart) { tour("linux"); }

TEST_F(ScreenTour, OnTheIpadNothingOverlaps) {
  contrast = false;
  tour("ipad");
}

TEST_F(ScreenTour, OnAndroidNothingOverlaps) {
  contrast = false;
  tour("android");
}

}  // namespace
