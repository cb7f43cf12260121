// The pause menu on the real gameplay scene with scripted touches: opening it over a running
// level, the restart in place, the sound setting and its save, resume and the touches it ignores,
// the tutorials and the shops pushed over the level, quitting, and the back key on Android.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "code/content/content_factories.hpp"
#include "code/context.hpp"
#include "code/elements/navigator.hpp"
#include "code/kinds/camera_fitter.hpp"
#include "code/res/resource_registry.hpp"
#include "code/res/sprite_decks.hpp"
#include "engine/anim/action_manager.hpp"
#include "engine/engine.hpp"
#include "engine/input/touch_sensor.hpp"
#include "generated/sprite_indices.hpp"
#include "lua/runtime.hpp"
#include "rigs/gameplay/gameplay_hud_queue.hpp"
#include "rigs/gameplay/gameplay_pausemenu.hpp"
#include "rigs/gameplay/hud_counters.hpp"
#include "rigs/level/gameplay_camera.hpp"
#include "rigs/level/gameplay_cannon.hpp"
#include "rigs/physics/physics_pig.hpp"
#include "rigs/physics/physics_wolf.hpp"
#include "rigs/shop/menu_store_oval.hpp"
#include "scenes/gameplay/play_machine.hpp"
#include "scenes/gameplay/scene_gameplay.hpp"
#include "scenes/menu/scene_tutorials.hpp"
#include "scenes/shop/scene_menu_store.hpp"
#include "shell/constants/game_constants_lua.hpp"
#include "shell/game_state_store.hpp"
#include "shell/shell_context.hpp"
#include "shell/start/dev_switches.hpp"
#include "support/menu_fixture.hpp"
#include "support/temp_dir.hpp"

namespace {

using Play = game::PlayMachine::Play;
using Menu = game::PauseMenu;

// The menus' bench (960 by 640, UI scale 1, a game state) with the content globals of a level and
// a save folder whose writes and master volume the tests read.
struct PauseMenuRun : menutest::MenuFixture {
  testsupport::TempDir tmp{"pause"};
  std::optional<double> volume;
  std::shared_ptr<game::GameplayScene> s;
  std::shared_ptr<Menu> menu;
  std::shared_ptr<game::GameplayCannon> cannon;

  PauseMenuRun() {
    ctx.config = std::make_shared<game::DevSwitches>();
    store.services.saveFolder = [this] { return std::optional<std::string>(tmp.path()); };
    store.services.setMasterVolume = [this](double v) { volume = v; };
    game::installGameConstants(lua);
    game::installContentGlobals(lua);
    game::installSpriteIndices(lua);
  }
  void load() {
    s = std::static_pointer_cast<game::GameplayScene>(
        nav->loadScene("scene-gameplay", {lua::Value("tests/fixtures/levels/small-level.lua")}));
    menu = s->pauseMenu;
    cannon = std::dynamic_pointer_cast<game::GameplayCannon>(s->cannons.at(0));
    nav->gotoScene(s);  // the level takes touches only while it is current
  }
  ~PauseMenuRun() override {
    nav->clearStack();
    if (s) s->cleanUp();
  }
  void frames(int n) { step(n); }
  bool until(Play p, int maxFrames = 1200) {
    return stepUntil([this, p] { return s->playMachine->state() == p; }, maxFrames);
  }
  // A tap on a point of a layer, in window pixels.
  void tap(const std::shared_ptr<game::Layer>& layer, eng::Vec2 p) {
    const auto w = layer->worldToWnd(p.x, p.y);
    touch.queueTouch({eng::TouchEvent::Kind::Down, 1, w.x, w.y, 1});
    frames(2);
    touch.queueTouch({eng::TouchEvent::Kind::Up, 1, w.x, w.y, 1});
    frames(2);
  }
  // The menu's look: its buttons (a group passes its visibility on to its children).
  std::optional<bool> shown() const { return menu->buttons[Menu::Resume]->isVisible(); }
  using MenuFixture::tap;
  void tap(Menu::Button b) { tap(s->topLayer, menu->buttons[b]->getWorldLoc()); }
  // Into the cannon: the fixture cannon's map tutorial tapped away, the view framed on the cannon
  // and the queue's pulse over (the machine takes no touch before).
  void toCannon() {
    ASSERT_TRUE(until(Play::Tutorial));
    frames(40);
    tap(0, 0);
    ASSERT_TRUE(until(Play::InCannon));
    while (s->playCamera->fitter->getFitDistance() >= 15) frames(1);
    frames(2);
    while (s->queue && s->queue->isPulsing()) frames(1);
  }
  // Opens the menu with the pause button, once the wolf sits in the cannon.
  void pause() {
    toCannon();
    ASSERT_EQ(s->pauseButton->button->isClickEnabled(), true);
    tap(s->hudLayer, s->pauseButton->getWorldLoc());
    frames(10);
    ASSERT_TRUE(menu->isActive());
  }
  // A drag on the plunger released at (dx, dy) from the barrel's pivot.
  void shoot(double dx, double dy) {
    const auto b = cannon->barrel->getWorldLoc(), plunger = cannon->plunger->getWorldLoc();
    const auto from = s->worldLayer->worldToWnd(plunger.x, plunger.y),
               to = s->worldLayer->worldToWnd(b.x + dx, b.y + dy);
    touch.queueTouch({eng::TouchEvent::Kind::Down, 1, from.x, from.y, 1});
    frames(2);
    touch.queueTouch({eng::TouchEvent::Kind::Move, 1, to.x, to.y, 1});
    frames(2);
    touch.queueTouch({eng::TouchEvent::Kind::Up, 1, to.x, to.y, 1});
    frames(2);
  }
  // How the queue's row looks, in words: each icon's power-up, slot, use, place, size, colour and
  // visibility, what is loaded into the wolf and whether its power icon shows.
  std::string row() const {
    auto shown = [](std::optional<bool> v) -> std::string { return v ? (*v ? "shown" : "hidden") : "unset"; };
    std::ostringstream out;
    for (const auto& i : s->queue->items()) {
      const auto at = i.icon->getLoc(), scale = i.icon->getPropScl();
      const auto& c = i.icon->color();
      out << i.name << " slot " << i.slot << (i.used ? " used" : "") << " at (" << at.x << ", " << at.y << ") scale ("
          << scale.x << ", " << scale.y << ") colour (" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ") "
          << shown(i.icon->isVisible()) << "; ";
    }
    out << "loaded " << s->queue->loadedItem() << ", power " << s->wolf->power << ", power icon "
        << shown(s->wolf->powerIcon->isVisible());
    return out.str();
  }
};

TEST_F(PauseMenuRun, ThePauseButtonOpensItOverARunningLevel) {
  load();
  EXPECT_FALSE(shown().value_or(true));
  EXPECT_DOUBLE_EQ(menu->getLoc().y, Menu::kClosedY);
  pause();
  EXPECT_TRUE(shown().value_or(false));
  EXPECT_NEAR(menu->getLoc().y, 0, 1e-9);
  EXPECT_EQ(menu->overlay->color(), (eng::Color{1, 1, 1, 1}));
  EXPECT_TRUE(menu->drifting);
  EXPECT_EQ(s->coinCounter->text->isVisible(), std::optional<bool>(true));
  EXPECT_FALSE(s->pauseButton->button->isClickEnabled());
  // Nothing is paused: the world steps on and the play machine stays where it was.
  EXPECT_TRUE(s->world->isRunning());
  const auto pattern = menu->overlayQuad->uvRect().y0;
  frames(120);
  EXPECT_GT(menu->overlayQuad->uvRect().y0, pattern);  // the pattern creeps
  EXPECT_EQ(s->playMachine->state(), Play::InCannon);
}

TEST_F(PauseMenuRun, RestartStartsTheLevelOverInPlace) {
  load();
  toCannon();
  const std::string start = row();
  ASSERT_EQ(s->queue->items().size(), 1u);  // the level's fire (the list's other name is no power-up)
  // The fire is tapped into the cannon (its card the first time) and used up by the shot.
  const auto fire = s->queue->tapPoint(0);
  ASSERT_TRUE(fire.has_value());
  touch.queueTouch({eng::TouchEvent::Kind::Down, 1, fire->x, fire->y, 1});
  frames(2);
  touch.queueTouch({eng::TouchEvent::Kind::Up, 1, fire->x, fire->y, 1});
  frames(40);
  ASSERT_EQ(s->wolf->power, game::POWER_FLAME);
  if (s->playMachine->state() == Play::Tutorial) {
    tap(0, 0);
    ASSERT_TRUE(until(Play::InCannon));
    frames(2);
    while (s->queue->isPulsing()) frames(1);
  }
  shoot(0, -120);
  ASSERT_TRUE(until(Play::Flight, 30));
  EXPECT_EQ(cannon->getRemaining(), 3);
  EXPECT_TRUE(s->queue->items()[0].used);
  EXPECT_NE(row(), start);
  s->addScore(250);
  for (const auto& e : s->enemies) std::dynamic_pointer_cast<game::Pig>(e)->death();
  EXPECT_EQ(s->livingEnemies, 0);
  // The back-key path opens it while the wolf flies (the pause button is dim then).
  s->openPauseMenu();
  frames(10);
  ASSERT_TRUE(menu->isActive());
  int dismissed = 0;
  menu->setPauseDismissFunc([&dismissed] { ++dismissed; });
  const auto restarts = s->playMachine->restarts;
  tap(Menu::Restart);
  frames(10);
  auto score = s->scoreCounter;
  EXPECT_EQ(score->text->text(), "00000");
  EXPECT_EQ(s->score, 0);
  EXPECT_EQ(cannon->getRemaining(), 4);
  EXPECT_EQ(s->livingEnemies, 1);
  EXPECT_EQ(s->playMachine->restarts, restarts + 1);
  EXPECT_EQ(s->currentCannon, s->cannons[0]);
  // The menu closed: hidden below, the coin counter hidden again, the dismiss callback run.
  EXPECT_FALSE(menu->isActive());
  EXPECT_FALSE(shown().value_or(true));
  EXPECT_DOUBLE_EQ(menu->getLoc().y, Menu::kClosedY);
  EXPECT_EQ(s->coinCounter->text->isVisible(), std::optional<bool>(false));
  EXPECT_EQ(dismissed, 1);
  // The level starts over: its map tutorial shows again, and in the cannon the queue shows the
  // level's power-ups as it did at the start.
  toCannon();
  EXPECT_EQ(row(), start);
  EXPECT_EQ(s->queue->getItemCount(), 1);
}

TEST_F(PauseMenuRun, TheSoundButtonFlipsItsPictureTheVolumeAndTheSave) {
  load();
  pause();
  const auto save = std::filesystem::path(tmp.path()) / "game-state.lua";
  tap(Menu::Sound);
  EXPECT_EQ(menu->buttons[Menu::Sound]->index(), static_cast<unsigned>(SD_GAMEPLAY2_PAUSE_SOUND_OFF));
  EXPECT_EQ(store.gamestate->SOUND_MUTED, std::optional<bool>(true));
  EXPECT_EQ(volume, std::optional<double>(0));
  ASSERT_TRUE(std::filesystem::exists(save));
  std::filesystem::remove(save);
  tap(Menu::Sound);
  EXPECT_EQ(menu->buttons[Menu::Sound]->index(), static_cast<unsigned>(SD_GAMEPLAY2_PAUSE_SOUND_ON));
  EXPECT_EQ(store.gamestate->SOUND_MUTED, std::optional<bool>(false));
  EXPECT_EQ(volume, std::optional<double>(1));
  EXPECT_TRUE(std::filesystem::exists(save));
  EXPECT_TRUE(menu->isActive());  // the sound button leaves the menu open
  // The scene's shared toggleSound is the same toggle.
  const lua::Value shared = s->env().contentName("toggleSound");
  ASSERT_TRUE(shared.isFunction());
  shared.asFunction().call();
  EXPECT_EQ(store.gamestate->SOUND_MUTED, std::optional<bool>(true));
  // A level loaded muted shows the muted picture.
  store.gamestate->SOUND_MUTED = true;
  game::PauseMenuDef def;
  def.layer = s->topLayer;
  auto muted = game::loadPauseMenu(s->env(), def);
  EXPECT_EQ(muted->buttons[Menu::Sound]->index(), static_cast<unsigned>(SD_GAMEPLAY2_PAUSE_SOUND_OFF));
}

TEST_F(PauseMenuRun, ResumeClosesButNotWhileTheCoinStoreIsOpenNorOnceClosed) {
  load();
  pause();
  auto oval = s->coinStore;
  ASSERT_TRUE(oval);
  oval->toggleShow(std::nullopt);  // the wrapped toggle: the store opens over the menu
  EXPECT_TRUE(menu->storeOpen);
  EXPECT_FALSE(oval->isHidden());
  tap(Menu::Resume);
  EXPECT_TRUE(menu->isActive());
  oval->toggleShow(std::nullopt);
  frames(30);
  EXPECT_FALSE(menu->storeOpen);
  tap(Menu::Resume);
  frames(10);
  EXPECT_FALSE(menu->isActive());
  EXPECT_TRUE(s->pauseButton->button->isClickEnabled());
  EXPECT_FALSE(menu->drifting);
  // Closed, its buttons take no touches (they are hidden below the screen).
  const auto restarts = s->playMachine->restarts;
  tap(0, -152);
  frames(5);
  EXPECT_EQ(s->playMachine->restarts, restarts);
  menu->forceClose();  // closing a closed menu changes nothing
  frames(10);
  EXPECT_FALSE(shown().value_or(true));
}

TEST_F(PauseMenuRun, TheTutorialsAndTheShopsArePushedOverTheLevelAndTheMenuStaysOpen) {
  load();
  pause();
  tap(Menu::Tutorials);
  frames(2);
  auto tutorials = std::dynamic_pointer_cast<game::TutorialsScene>(nav->currentScene());
  ASSERT_TRUE(tutorials);
  tutorials->navEvent(game::TutorialsScene::EVENT_DONE);
  frames(3);
  EXPECT_EQ(nav->currentScene(), s);
  EXPECT_TRUE(menu->isActive());
  tap(Menu::CoinStore);
  frames(2);
  auto shop = std::dynamic_pointer_cast<game::MenuStoreScene>(nav->currentScene());
  ASSERT_TRUE(shop);
  EXPECT_TRUE(shop->costumeCallback.isFunction());
  EXPECT_TRUE(shop->trailCallback.isFunction());
  shop->navEvent(game::MenuStoreScene::EVENT_DONE);
  frames(3);
  EXPECT_EQ(nav->currentScene(), s);
  EXPECT_TRUE(menu->isActive());
  tap(Menu::Resume);
  frames(10);
  EXPECT_FALSE(menu->isActive());
}

TEST_F(PauseMenuRun, QuitStopsTheLevelAndRaisesItsQuit) {
  load();
  pause();
  tap(Menu::Quit);
  EXPECT_EQ(s->lastEvent, game::GameplayScene::EVENT_QUIT);
  EXPECT_FALSE(s->world->isRunning());
  EXPECT_TRUE(shown().value_or(false));  // the scene loop removes the level
}

TEST_F(PauseMenuRun, OnAndroidTheBackKeyQuitsWithoutStoppingTheWorldWhileTheMenuIsOpen) {
  ctx.flags.ANDROID_DEVICE = true;
  load();
  pause();
  EXPECT_TRUE(touch.pressBack());
  frames(2);
  EXPECT_EQ(s->lastEvent, game::GameplayScene::EVENT_QUIT);
  EXPECT_TRUE(s->world->isRunning());
}

TEST_F(PauseMenuRun, OnAndroidTheBackKeyOpensItAgainOnceItHasClosed) {
  ctx.flags.ANDROID_DEVICE = true;
  load();
  pause();
  tap(Menu::Resume);
  frames(10);
  ASSERT_FALSE(menu->isActive());
  EXPECT_TRUE(touch.pressBack());
  frames(10);
  EXPECT_TRUE(menu->isActive());
  EXPECT_EQ(s->coinCounter->text->isVisible(), std::optional<bool>(true));
}

}  // namespace
