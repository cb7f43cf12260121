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
#include <fstream>
#include <numbers>
#include <regex>
#include <sstream>
#include <vector>

#include "code/elements/layer_element.hpp"
#include "code/elements/navigator.hpp"
#include "code/kinds/camera_fitter.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/state_machine.hpp"
#include "code/kinds/textbox.hpp"
#include "code/kinds/touch_field.hpp"
#include "engine/gfx/image.hpp"
#include "engine/gfx/renderer.hpp"
#include "rigs/gameplay/cannon_aim.hpp"
#include "rigs/gameplay/cheat_wheel.hpp"
#include "rigs/gameplay/failure_popup.hpp"
#include "rigs/gameplay/gameplay_camera.hpp"
#include "rigs/gameplay/gameplay_cannon.hpp"
#include "rigs/gameplay/gameplay_pausemenu.hpp"
#include "rigs/gameplay/success_popup.hpp"
#include "rigs/gameplay/tutorial.hpp"
#include "rigs/menu/menu_boards.hpp"
#include "rigs/menu/menu_difficulty.hpp"
#include "rigs/menu/menu_name_enter.hpp"
#include "rigs/menu/menu_overworld_tray.hpp"
#include "rigs/menu/menu_tray_settings.hpp"
#include "rigs/menu/menu_tray_social.hpp"
#include "rigs/overworld/overworld_flag.hpp"
#include "rigs/overworld/overworld_hud.hpp"
#include "rigs/physics/physics_pig.hpp"
#include "rigs/shop/shop_list.hpp"
#include "scenes/gameplay/play_machine.hpp"
#include "scenes/gameplay/scene_gameplay.hpp"
#include "scenes/menu/scene_menu_main.hpp"
#include "scenes/menu/scene_menu_world.hpp"
#include "scenes/menu/scene_message_ok.hpp"
#include "scenes/menu/scene_tutorials.hpp"
#include "scenes/overworld/scene_overworld.hpp"
#include "scenes/shop/list_shop.hpp"
#include "scenes/shop/scene_menu_commercial.hpp"
#include "scenes/shop/scene_menu_free_coins.hpp"
#include "scenes/shop/scene_menu_poor.hpp"
#include "scenes/shop/scene_menu_store.hpp"
#include "scenes/shop/scene_menu_store_coins.hpp"
#include "shell/game_state_store.hpp"
#include "shell/state_constants.hpp"
#include "support/game_run.hpp"
#include "support/screen_check.hpp"

namespace {

using testsupport::screens::Finding;
using testsupport::screens::PairRow;

// What the design does on purpose: screen, fault, elements and why.
const PairRow kStackedByDesign[] = {
    {"credits", "off screen", "-PELLOQUIN-", "", "the roll is taller than the screen and scrolls through it"},
};

// Faults the tour still finds, each row to be removed when it is mended: the hosts it is seen on
// ("*": all), then screen, fault, elements and what is wrong. None is open today.
struct OpenFault {
  const char* hosts;
  PairRow row;
  bool on(const std::string& host) const {
    return std::string_view(hosts) == "*" || std::string_view(hosts).find(host) != std::string_view::npos;
  }
};
const std::vector<OpenFault> kOpenFaults = {};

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
    // TOUR_DUMP=<screen> lists what the checks see on that screen: kind, label, window box.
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
  eng::Task<> shoot(const char* name, std::vector<const eng::Prop*> targets) {
    return shoot(std::string(name), std::move(targets));
  }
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
    co_await shoot("social-tray",
                   targetsOf(social->boardsIcon.get(), social->middleIcon.get(), social->postIcon.get()));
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
    if (co_await until([&] { return std::dynamic_pointer_cast<game::MenuStoreCoinsScene>(current()) != nullptr; },
                       30)) {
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
    report("contact-sheet.png");
  }
  // Saves the contact sheet and reports what the checks found beyond the tables; an open row of
  // this host and of a screen this run has seen that matched nothing is mended.
  void report(const std::string& sheetName) {
    eng::savePng(testsupport::screens::contactSheet(sheet), (folder() / sheetName).string());
    EXPECT_TRUE(missed.empty()) << "screens not reached: " << ::testing::PrintToString(missed);
    std::vector<bool> used(std::size(kOpenFaults), false);
    for (const auto& f : findings) {
      if (std::any_of(std::begin(kStackedByDesign), std::end(kStackedByDesign),
                      [&](const PairRow& r) { return r.matches(f); }))
        continue;
      bool open = false;
      for (std::size_t k = 0; k < std::size(kOpenFaults); ++k)
        if (kOpenFaults[k].on(profile) && kOpenFaults[k].row.matches(f)) used[k] = open = true;
      if (!open) ADD_FAILURE() << f.str();
    }
    for (std::size_t k = 0; k < std::size(kOpenFaults); ++k) {
      const auto& r = kOpenFaults[k].row;
      const bool seen = std::find(shots.begin(), shots.end(), r.screen) != shots.end();
      const bool checked = contrast || std::string_view(r.fault) != "contrast";
      if (kOpenFaults[k].on(profile) && seen && checked && !used[k])
        ADD_FAILURE() << "mended on " << profile << ", remove its row: " << r.screen << ": " << r.fault << ": " << r.a
                      << " / " << r.b;
    }
  }
};

TEST_F(ScreenTour, EveryScreenAtRestReadsAndKeepsItsElementsApart) { tour("linux"); }

// The forest map with the wolf on one node, the nodes before it won, as the save has it after
// those wins; from node 1 its tray, the tutorials viewer and the tutorial level to its win and a
// loss; from node 2 the difficulty picker.
struct MapCase {
  const char* host;
  int node;
  bool cheat = false;  // node 1: its level's cheat wheel instead of the rest
};
class MapTour : public ScreenTour, public ::testing::WithParamInterface<MapCase> {
 public:
  std::shared_ptr<game::OverworldScene> map() { return std::dynamic_pointer_cast<game::OverworldScene>(current()); }
  std::shared_ptr<game::GameplayScene> level() { return std::dynamic_pointer_cast<game::GameplayScene>(current()); }
  bool mapIdles() {
    auto m = map();
    return m && m->machine && m->machine->getState() == m->stIdle;
  }
  eng::Task<bool> settledMap() {
    int idle = 0;
    co_return co_await until([&] { return (idle = mapIdles() ? idle + 1 : 0) > 45; }, 2400);
  }
  bool inState(game::PlayMachine::Play p) {
    auto l = level();
    return l && l->playMachine && l->playMachine->state() == p;
  }
  // The game starts on the world map (the configuration's map test), the save as given.
  void boot(const MapCase& c) {
    profile = c.host;
    mapOnly();
    ASSERT_TRUE(start(c.host));
    auto& gs = *game->store().gamestate;
    auto& forest = gs.worlds.at("forest");
    for (int i = 0; i + 1 < c.node; ++i)
      forest.nodes[static_cast<std::size_t>(i)].state = game::LEVEL_STATE_COMPLETED_EASY;
    forest.nodes[static_cast<std::size_t>(c.node - 1)].state = game::LEVEL_STATE_UNLOCKED;
    for (auto& n : forest.nodes) n.isNew = false;
    forest.flyIn = false;
    forest.isNew = false;
    gs.wolfWorldNodeId = c.node;
    gs.coins = 250;
  }

  eng::Task<> cheatWheel(game::GameplayScene& l);
  eng::Task<> tapFlag(game::OverworldScene& m) {
    const auto at = m.playFlag->touch->getWorldLoc();
    co_await tapWindow(m.objectLayer->worldToWnd(at.x, at.y));
  }

  eng::Task<> mapScreens(int node, bool cheat) {
    if (cheat) {
      if (!co_await settledMap()) {
        miss("cheat-wheel-offer");
        co_return;
      }
      co_await levelScreens(*map(), true);
      co_return;
    }
    const std::string name = "map-node-" + std::to_string(node);
    if (!co_await settledMap()) {
      miss(name);
      co_return;
    }
    co_await shoot(name, {});
    if (node == 2) {
      auto m = map();
      co_await tapFlag(*m);
      co_await until(
          [&] { return !m->picker->animating && m->picker->root->getLoc().x < game::DifficultyPicker::kRestX; }, 120);
      co_await frames(40);
      std::vector<const eng::Prop*> targets{m->picker->back.get()};
      for (const auto& d : m->picker->difficulty) targets.push_back(d.get());
      co_await shoot("difficulty-picker", targets);
    }
    if (node != 1) co_return;
    auto m = map();
    auto tray = m->hud->tray;
    co_await tapOn(*m->hud->menuButton);
    co_await frames(40);
    const auto trayButtons =
        targetsOf(tray->home.get(), tray->sound.get(), tray->boards.get(), tray->tutorials.get(), tray->worlds.get());
    co_await shoot("map-menu-tray", trayButtons);
    if (!co_await settledMap()) co_return;
    if (!tray->isHidden()) co_await tapOn(*m->hud->menuButton);
    co_await frames(20);
    co_await levelScreens(*map(), false);
  }

  // The forest's tutorial level from its flag: its card, the cannon ready, the pause menu, a shot
  // in flight, the win's popup and a loss's.
  eng::Task<> levelScreens(game::OverworldScene& m, bool cheat) {
    using Play = game::PlayMachine::Play;
    co_await tapFlag(m);
    if (!co_await until([&] { return inState(Play::Tutorial); }, 2400)) {
      miss("level-tutorial-card");
      co_return;
    }
    co_await frames(40);
    co_await shoot("level-tutorial-card");
    auto cardUp = [this] {
      auto c = level()->tutorialCard;
      return c && c->color().a == 1 && inState(Play::Tutorial);
    };
    for (int i = 0; i < 3 && inState(Play::Tutorial); ++i) {
      co_await until(cardUp, 240);
      co_await tapWindow(window(0, 0));
      co_await frames(30);
    }
    if (!co_await until([&] { return inState(Play::InCannon); }, 600)) {
      miss("level-ready");
      co_return;
    }
    auto l = level();
    co_await until([&] { return l->playCamera->fitter->getFitDistance() < 15; }, 600);
    co_await frames(30);
    if (cheat) {
      co_await cheatWheel(*l);
      co_return;
    }
    co_await shoot("level-ready");
    auto menu = l->pauseMenu;
    co_await tapOn(*l->pauseButton);
    if (co_await until([&] { return menu->isActive(); }, 60)) {
      co_await frames(30);
      std::vector<const eng::Prop*> buttons;
      for (const auto& b : menu->buttons) buttons.push_back(b.get());
      co_await shoot("pause-menu", buttons);
      // HELP: the tutorials viewer over the level.
      co_await tapOn(*menu->buttons[game::PauseMenu::Tutorials]);
      if (co_await until([&] { return std::dynamic_pointer_cast<game::TutorialsScene>(current()) != nullptr; }, 120)) {
        co_await frames(60);
        auto t = std::dynamic_pointer_cast<game::TutorialsScene>(current());
        co_await shoot("tutorial-viewer", targetsOf(t->close.get()));
        co_await tapOn(*t->close);
        co_await until([&] { return level() != nullptr; }, 120);
        co_await frames(20);
      } else {
        miss("tutorial-viewer");
      }
      co_await tapOn(*menu->buttons[game::PauseMenu::Resume]);
      co_await until([&] { return !menu->isActive(); }, 60);
      co_await frames(20);
    } else {
      miss("pause-menu");
    }
    // A shot: the plunger pulled back opposite to a 40 degree launch, at three quarters' power.
    if (auto cannon = std::dynamic_pointer_cast<game::GameplayCannon>(l->currentCannon)) {
      auto layer = cannon->plunger->getLayer();
      const auto b = cannon->barrel->getWorldLoc(), p = cannon->plunger->getWorldLoc();
      const double a = 40 * std::numbers::pi / 180, d = game::cannon::kRestDistance + 0.75 * game::cannon::kMaxPull;
      const auto from = layer->worldToWnd(p.x, p.y),
                 to = layer->worldToWnd(b.x - d * std::cos(a), b.y - d * std::sin(a));
      auto& t = host->touch();
      t.queueTouch({eng::TouchEvent::Kind::Down, 1, from.x, from.y});
      co_await frames(3);
      t.queueTouch({eng::TouchEvent::Kind::Move, 1, to.x, to.y});
      co_await frames(3);
      t.queueTouch({eng::TouchEvent::Kind::Up, 1, to.x, to.y});
      co_await frames(45);
      co_await shoot("level-in-flight");
    } else {
      miss("level-in-flight");
    }
    // The win: every pig falls.
    for (const auto& e : l->enemies)
      if (auto pig = std::dynamic_pointer_cast<game::Pig>(e)) pig->death();
    auto win = l->successPopup;
    // A first win asks for a nickname before its breakdown ends.
    auto prompt = [&] { return win && win->promptBox->isVisible().value_or(false) && win->promptBox->getLayer(); };
    if (co_await until([&] { return prompt() || (win && win->phase == game::SuccessPopup::Phase::Ready); }, 3000) &&
        prompt()) {
      co_await frames(40);
      co_await shoot("success-nickname-prompt", targetsOf(win->promptOk.get(), win->promptNo.get()));
      co_await tapOn(*win->promptNo);
    }
    if (co_await until([&] { return win && win->phase == game::SuccessPopup::Phase::Ready; }, 3000)) {
      co_await frames(90);
      co_await shoot("success-popup");
    } else {
      miss("success-popup");
      co_return;
    }
    co_await tapOn(*win->replay);
    if (!co_await until([&] { return inState(Play::InCannon); }, 1200)) {
      miss("failure-popup");
      co_return;
    }
    l->playMachine->go(Play::End, false);
    auto loss = l->failurePopup;
    if (co_await until([&] { return loss && loss->phase == game::FailurePopup::Phase::Ready; }, 600)) {
      co_await frames(30);
      co_await shoot("failure-popup");
    } else {
      miss("failure-popup");
    }
  }
};

// The cheat wheel from the level's wheel button: its offer, YES, a spin, and the offer to run the
// cheat or spin again.
eng::Task<> MapTour::cheatWheel(game::GameplayScene& l) {
  using Play = game::PlayMachine::Play;
  co_await tapOn(*l.cheatButton);
  if (!co_await until([&] { return inState(Play::CheatMenu); }, 30)) {
    miss("cheat-wheel-offer");
    co_return;
  }
  co_await frames(40);
  auto w = l.cheatWheel;
  co_await shoot("cheat-wheel-offer", targetsOf(w->yes.get(), w->no.get()));
  co_await tapOn(*w->yes);
  if (!co_await until([&] { return inState(Play::Spin) && w->isReady(); }, 240)) {
    miss("cheat-wheel-respin");
    co_return;
  }
  co_await tapWindow(window(0, 0));
  if (!co_await until([&] { return w->getCheat().has_value() && !w->isSpinning(); }, 900)) {
    miss("cheat-wheel-respin");
    co_return;
  }
  co_await frames(40);
  co_await shoot("cheat-wheel-respin", targetsOf(w->execute.get(), w->again.get()));
}

TEST_P(MapTour, TheMapAndItsLevelsAtRestReadAndKeepTheirElementsApart) {
  const auto c = GetParam();
  contrast = std::string_view(c.host) == "linux";
  boot(c);
  if (HasFatalFailure()) return;
  run([&]() -> eng::Task<> { co_await mapScreens(c.node, c.cheat); });
  report("map-node-" + std::to_string(c.node) + (c.cheat ? "-cheat" : "") + "-sheet.png");
}

std::string mapCaseName(const ::testing::TestParamInfo<MapCase>& i) {
  return std::string(i.param.host) + "_node" + std::to_string(i.param.node) + (i.param.cheat ? "_cheat" : "");
}

INSTANTIATE_TEST_SUITE_P(Hosts, MapTour,
                         ::testing::Values(MapCase{"linux", 1}, MapCase{"linux", 2}, MapCase{"linux", 6},
                                           MapCase{"linux", 12}, MapCase{"linux", 18}, MapCase{"ipad", 1},
                                           MapCase{"ipad", 2}, MapCase{"ipad", 6}, MapCase{"ipad", 12},
                                           MapCase{"ipad", 18}, MapCase{"android", 1}, MapCase{"android", 2},
                                           MapCase{"android", 6}, MapCase{"android", 12}, MapCase{"android", 18},
                                           MapCase{"linux", 1, true}, MapCase{"ipad", 1, true},
                                           MapCase{"android", 1, true}),
                         mapCaseName);

TEST_F(ScreenTour, OnTheIpadNothingOverlaps) {
  contrast = false;
  tour("ipad");
}

TEST_F(ScreenTour, OnAndroidNothingOverlaps) {
  contrast = false;
  tour("android");
}

}  // namespace
