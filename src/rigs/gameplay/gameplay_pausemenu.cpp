/*
 * Builds the pause menu and runs it as coroutines on a small state machine. loadPauseMenu makes
 * everything hidden, starts the drift loop and enters the watch state, which skips releases until
 * show sets the active flag. show slides the column in and enters watch again; watch matches a
 * release to a button and either acts in place, opens another screen through pushed, or hands over
 * to the close state. close undoes what show did and then runs the dismiss callback. The
 * coroutines keep only weak pointers across their waits and lock again afterwards, so the menu can
 * be destroyed while one is suspended.
 */
#include "rigs/gameplay/gameplay_pausemenu.hpp"

#include <cmath>

#include "code/content/content_factories.hpp"
#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "code/elements/navigator.hpp"
#include "code/elements/registry.hpp"
#include "code/elements/scene.hpp"
#include "code/kinds/sound.hpp"
#include "code/kinds/state_machine.hpp"
#include "code/kinds/thread.hpp"
#include "engine/anim/seek_move.hpp"
#include "engine/engine.hpp"
#include "engine/input/touch_sensor.hpp"
#include "engine/log.hpp"
#include "generated/sprite_indices.hpp"
#include "lua/runtime.hpp"
#include "rigs/gameplay/gameplay_hud_queue.hpp"
#include "rigs/gameplay/hud_counters.hpp"
#include "rigs/level/gameplay_level.hpp"
#include "rigs/level/level_rig_args.hpp"
#include "rigs/menu/menu_kit.hpp"
#include "rigs/physics/physics_wolf.hpp"
#include "rigs/shop/menu_store_oval.hpp"
#include "shell/game_state_store.hpp"
#include "shell/scene_events.hpp"

namespace game {
namespace {

// pauseMenuHandle writes this tag and pauseMenuOf asks for it, so the two must use the same one
// for a handle to lead back to its menu.
constexpr const char* kPauseMenuTag = "PauseMenu";
constexpr const char* kClickSound = "resources/sound/Button_Click_1.wav";
constexpr const char* kOverlayTexture = "resources/overlayThree.png";
// The pattern creeps by 4000 texture units over 35000 s.
constexpr double kDriftUnits = 4000, kDriftSeconds = 35000;

// One row per button, looked up by the Button value, so the table must keep the enum's order:
// kRows[Restart] is index 4, the row at y -152. The event is the name passed to log.
struct ButtonRow {
  double y;
  unsigned picture;
  const char* event;
};
// Resume, coin store, tutorials, sound, restart, quit; the sound picture is set by the mute flag.
constexpr ButtonRow kRows[PauseMenu::kButtons] = {
    {224, SD_GAMEPLAY2_PAUSE_RESUME, "PMresume"},
    {132, 93, "PMgetCoins"},
    {42, 94, "PMopenTutorials"},
    {-60, SD_GAMEPLAY2_PAUSE_SOUND_ON, "PMtogSound"},
    {-152, SD_GAMEPLAY2_PAUSE_LEADERBOARDS, "PMrestart"},
    {-254, SD_GAMEPLAY2_PAUSE_QUIT, "PMquit"},
};
// The order a release tests the buttons in.
constexpr PauseMenu::Button kTestOrder[] = {PauseMenu::Resume,  PauseMenu::CoinStore, PauseMenu::Sound,
                                            PauseMenu::Restart, PauseMenu::Quit,      PauseMenu::Tutorials};

// Null once the environment has gone, so callers test the result before using it.
GameplayLevel* levelOf(const std::weak_ptr<Environment>& env) {
  auto e = env.lock();
  return e ? gameplayLevelOf(*e) : nullptr;
}

std::shared_ptr<Scene> sceneOf(const std::weak_ptr<Environment>& env) {
  auto e = env.lock();
  return e ? e->scene() : nullptr;
}

unsigned soundPicture(bool muted) { return muted ? SD_GAMEPLAY2_PAUSE_SOUND_OFF : SD_GAMEPLAY2_PAUSE_SOUND_ON; }

// The shop's callbacks as content functions: the costume one takes the id, the trail one too; both
// read the state the shop has just set.
lua::Value callback(const char* name, std::function<void()> f) {
  // With no Lua runtime, or nothing to call, the argument becomes a default value instead of a
  // function.
  if (!ctx().lua || !f) return lua::Value();
  return lua::Value(ctx().lua->makeFunction(name, [f = std::move(f)](lua::Args&) {
    f();
    return std::vector<lua::Value>{};
  }));
}

}  // namespace

void PauseMenu::log(const std::string& event) const {
  eng::Json data = eng::Json::object();
  // Without a level the event still goes out, with an empty object; the difficulty is added only
  // when the level reports one.
  if (auto* level = levelOf(env_)) {
    const auto [name, difficulty] = level->levelAndDifficulty();
    data["levelName"] = name;
    if (difficulty) data["difficulty"] = *difficulty;
  }
  menu::logEvent(event, data);
}

// Both vertical edges move by the same v, which shifts the pattern without stretching it: with
// uvDown 5 and v 0.25 the quad samples from 0.25 to 5.25.
void PauseMenu::setDrift(double v) { overlayQuad->setUVRect(0, v, uvAcross, uvDown + v); }

eng::Task<> PauseMenu::drift(std::weak_ptr<PauseMenu> weak) {
  double start = 0;
  bool was = false;
  for (;;) {
    co_await eng::nextFrame();
    // Locked anew each frame and let go before the next wait, so this endless loop neither keeps
    // the menu alive nor outlives it by more than a frame.
    auto m = weak.lock();
    if (!m) co_return;
    const double now = ctx().engine->clock().elapsed();
    // Catches the frame in which drifting turns on and measures from there, so every opening
    // starts with the pattern at rest.
    if (m->drifting && !was) start = now;
    was = m->drifting;
    if (!m->drifting) continue;
    // Only the fraction is used, since a shift of one whole texture brings a repeating pattern
    // back to where it was. After 10 s the shift is 10 * 4000 / 35000 = 1.143, and 0.143 is set.
    const double v = (now - start) * kDriftUnits / kDriftSeconds;
    m->setDrift(v - std::floor(v));
  }
}

void PauseMenu::installBackHandler() {
  if (!menu::androidOrKindle()) return;
  std::weak_ptr<PauseMenu> weak = std::static_pointer_cast<PauseMenu>(self());
  // While the menu is open the back key leaves the level, without stopping the world first.
  menu::setBackHandler([weak] {
    auto m = weak.lock();
    if (!m) return true;
    m->click_->play();
    if (auto s = sceneOf(m->env_)) s->navEvent(events::LEVEL_QUIT);
    return true;
  });
}

eng::Task<> PauseMenu::show() {
  std::weak_ptr<PauseMenu> weak = std::static_pointer_cast<PauseMenu>(self());
  std::shared_ptr<const eng::Waitable> slide;
  if (auto m = weak.lock()) {
    m->log("togPM");
    // Set before the slide, so isActive already answers true while the buttons are still moving.
    m->active = true;
    // Shown before the animations start; the overlay is still fully transparent here and fades up
    // from that.
    m->overlay->setVisible(true);
    m->setVisible(true);
    m->drifting = true;
    eng::seekColor(*ctx().actions, m->overlay, 1, 1, 1, 1, kSlideSeconds, eng::Ease::EaseIn);
    slide = eng::seekLoc(*ctx().actions, m, 0, 0, kSlideSeconds, eng::Ease::EaseIn);
  }
  co_await eng::waitFor(slide);
  if (auto m = weak.lock()) {
    // After an earlier close the machine is still in the close state, whose script has ended, so
    // without this step the reopened menu would not answer releases.
    m->machine_->goTo(m->watch_);
    m->installBackHandler();
  }
}

void PauseMenu::forceClose() { machine_->goTo(close_); }

void PauseMenu::toggleSound() {
  muted = !muted;
  buttons[Sound]->setIndex(soundPicture(muted));
  // Applied before saveGame, so the save comes after the change. With no store the flag and
  // picture still flip.
  if (auto* store = menu::store()) setSystemMute(*store, muted);
  menu::saveGame();
  if (!muted) click_->play();
}

// The name and arguments are taken by value because the coroutine's frame must own them while the
// other screen is open.
eng::Task<> PauseMenu::pushed(std::weak_ptr<PauseMenu> weak, std::string name, std::vector<lua::Value> args) {
  Navigator& nav = *ctx().nav;
  std::shared_ptr<Scene> screen;
  try {
    screen = nav.loadScene(name, args);
  } catch (const std::exception& e) {
    // A screen that is not there is the registry's error; the menu stays open and usable.
    eng::logLine(std::string("error: ") + e.what());
    co_return;
  }
  nav.pushScene(screen);
  co_await screen->waitEvent();
  nav.popScene();
  // Drops this coroutine's reference first, so that the collector run below is not held back by
  // it.
  screen.reset();
  if (nav.runGarbageCollector) nav.runGarbageCollector();
  // The other screen may have set a back handler of its own, so the menu's is put back, provided
  // the menu still exists.
  if (auto m = weak.lock()) m->installBackHandler();
}

eng::Task<> PauseMenu::watch(std::weak_ptr<PauseMenu> weak) {
  for (;;) {
    auto r = co_await menu::nextRelease(
        weak, [](auto& m) -> const eng::Layer& { return *m->def_.layer; },
        [](const std::shared_ptr<PauseMenu>& m) {
          // A release counts only while the menu is open, the coin store popup is closed and this
          // scene is the current one; others are skipped and the wait goes on.
          const bool looks = m->active && !m->storeOpen && menu::isCurrent(sceneOf(m->env_));
          return looks ? menu::ReleaseStep::Look : menu::ReleaseStep::Skip;
        });
    if (!r.released()) co_return;
    auto& m = r.owner;
    std::optional<Button> hit;
    // The first hit wins, so if two buttons overlapped, the earlier one in kTestOrder would take
    // the release.
    for (Button b : kTestOrder)
      if (menu::hits(*m->buttons[b], r.at)) {
        hit = b;
        break;
      }
    if (!hit) continue;
    // Sound is left out because toggleSound plays the click itself, and only after unmuting.
    // Tutorials gets no click here.
    if (*hit != Tutorials && *hit != Sound) m->click_->play();
    switch (*hit) {
      case Resume:
        m->log(kRows[Resume].event);
        // The close state takes over and this loop ends, so no second release is acted on during
        // the slide out.
        m->machine_->goTo(m->close_);
        co_return;
      case CoinStore: {
        m->log(kRows[CoinStore].event);
        std::vector<lua::Value> args;
        // The level decides only whether a costume callback is passed at all; the callback looks
        // the level up again when it runs, as it may have gone by then.
        auto* level = levelOf(m->env_);
        args.push_back(level ? callback("changeCannonCostume",
                                        [env = m->env_] {
                                          if (auto* l = levelOf(env)) l->changeCannonCostume();
                                        })
                             : lua::Value());
        args.push_back(callback("changeTrail", [wolf = std::weak_ptr<Wolf>(m->def_.wolf)] {
          if (auto w = wolf.lock()) w->changeTrail();
        }));
        const std::string scene = "scene-menu-store";
        // m refers to r.owner, a strong reference. Letting it go before the long wait allows the
        // menu to be destroyed while the shop is open; pushed gets only the weak pointer.
        m.reset();
        co_await pushed(weak, scene, std::move(args));
        break;
      }
      case Sound:
        m->toggleSound();
        m->log(kRows[Sound].event);
        break;
      case Restart:
        if (auto* level = levelOf(m->env_)) level->restartFromPauseMenu();
        m->log(kRows[Restart].event);
        m->machine_->goTo(m->close_);
        co_return;
      case Quit:
        // The level hears of the exit before the scene is told to leave. The close state is not
        // entered, so the menu does not slide away and the dismiss callback does not run.
        if (auto* level = levelOf(m->env_)) level->onExit();
        if (auto s = sceneOf(m->env_)) s->navEvent(events::LEVEL_QUIT);
        m->log(kRows[Quit].event);
        co_return;
      case Tutorials: {
        m->log(kRows[Tutorials].event);
        const std::string scene = "scene-tutorials";
        std::vector<lua::Value> none;
        m.reset();
        co_await pushed(weak, scene, std::move(none));
        break;
      }
      default: break;
    }
  }
}

eng::Task<> PauseMenu::close(std::weak_ptr<PauseMenu> weak) {
  std::shared_ptr<const eng::Waitable> fade;
  if (auto m = weak.lock()) {
    // Cleared before the slide, so isActive turns false and releases stop counting as soon as
    // closing begins.
    m->active = false;
    if (m->def_.setQueueDisabled) m->def_.setQueueDisabled(false);
    eng::seekLoc(*ctx().actions, m, 0, kClosedY, kSlideSeconds, eng::Ease::EaseOut);
    // The slide and the fade start together and last the same 0.1 s, so waiting for the fade
    // covers both.
    fade = eng::seekColor(*ctx().actions, m->overlay, 0, 0, 0, 0, kSlideSeconds, eng::Ease::EaseOut);
  }
  co_await eng::waitFor(fade);
  auto m = weak.lock();
  if (!m) co_return;
  if (m->def_.coinCounter) m->def_.coinCounter->setVisible(false);
  // Turned off before the pattern is reset; otherwise the drift loop would overwrite the zero on
  // its next frame.
  m->drifting = false;
  m->setDrift(0);
  m->overlay->setVisible(false);
  m->setVisible(false);
  // Clicks come back only after the menu is hidden, so the pause button is not turned on again in
  // the middle of the slide.
  if (m->def_.pauseButton && m->def_.pauseButton->button) m->def_.pauseButton->button->setClickEnabled(true);
  // Runs last, so the callback finds the menu fully closed and may open it again.
  if (m->dismiss_) m->dismiss_();
}

std::shared_ptr<PauseMenu> loadPauseMenu(Environment& env, const PauseMenuDef& def) {
  auto m = env.add(Element::make<PauseMenu>());
  m->def_ = def;
  m->env_ = env.weak_from_this();
  m->click_ = makeSound(env, kClickSound);

  // The pattern over the whole logical screen, one texel per logical unit.
  const auto& logical = ctx().screen.logical;
  // Falls back to 960 x 640 when the screen reports no usable size.
  const double W = logical.unitsX > 0 ? logical.unitsX : 960, H = logical.unitsY > 0 ? logical.unitsY : 640;
  m->overlayQuad = makeGfxQuad(env, std::string(kOverlayTexture), true);
  m->overlayQuad->setRect(-W / 2, -H / 2, W / 2, H / 2);
  const auto size = m->overlayQuad->getTextureSize().value_or(std::pair<int, int>{128, 128});
  // Screen size over texture size gives the number of repeats: 960 / 128 = 7.5 across and 640 /
  // 128 = 5 down.
  m->uvAcross = W / size.first;
  m->uvDown = H / size.second;
  m->setDrift(0);
  m->overlay = makeSprite(env);
  m->overlay->setDeck(m->overlayQuad);
  m->overlay->setPriority(99);
  m->overlay->setColor(0, 0, 0, 0);
  m->overlay->setLayer(def.layer);
  m->overlay->setVisible(false);

  const GameState* state = menu::state();
  // With no game state, or no stored choice, the sound counts as on.
  m->muted = state && state->SOUND_MUTED.value_or(false);
  for (int b = 0; b < PauseMenu::kButtons; ++b) {
    const auto& row = kRows[b];
    const unsigned picture = b == PauseMenu::Sound ? soundPicture(m->muted) : row.picture;
    m->buttons[static_cast<std::size_t>(b)] =
        menu::picture(env, def.layer, "gameplay2", picture, 0, row.y, 100, m, true);
    menu::pressFeedback(m->buttons[static_cast<std::size_t>(b)]);
  }
  m->setLoc(0, PauseMenu::kClosedY);
  m->setVisible(false);

  std::weak_ptr<PauseMenu> weak = m;
  // The coin store's toggle, wrapped: the open flag flips and the click plays before its own
  // toggle runs (without a source, so it logs "unknown").
  if (def.coinStore) {
    // The lambda is stored inside the store itself, so a strong pointer here would make the store
    // own itself and never be freed.
    std::weak_ptr<StoreOval> oval = def.coinStore;
    def.coinStore->toggleShow = [weak, oval](const std::optional<std::string>&) {
      if (auto menu = weak.lock()) {
        menu->storeToggled();
        menu->click_->play();
      }
      if (auto o = oval.lock()) o->toggle();
    };
  }

  // The sound toggle is shared by the whole scene under its name.
  env.setContentName("toggleSound", callback("toggleSound", [weak] {
                       if (auto menu = weak.lock()) menu->toggleSound();
                     }));
  // Started once, at load; the loop idles frame by frame until show turns drifting on.
  makeThread(env)->run(PauseMenu::drift(weak));
  m->machine_ = makeStateMachine(env);
  m->watch_ = m->machine_->newState();
  // The menu owns its states, so their scripts capture it weakly; a strong capture would form a
  // cycle.
  m->watch_->script([weak] { return PauseMenu::watch(weak); });
  m->close_ = m->machine_->newState();
  m->close_->script([weak] { return PauseMenu::close(weak); });
  m->machine_->goTo(m->watch_);
  return m;
}

lua::Value pauseMenuHandle(const std::shared_ptr<PauseMenu>& menu) {
  return lua::Value(lua::Handle::of(kPauseMenuTag, menu));
}

// Null for a value that is not a handle, so callers can pass any argument through unchecked.
std::shared_ptr<PauseMenu> pauseMenuOf(const lua::Value& v) {
  if (v.kind() != lua::Value::Kind::Handle) return nullptr;
  return v.asHandle().as<PauseMenu>(kPauseMenuTag);
}

namespace {
// The flag exists only so that its initializer runs at start-up and registers the rig.
const bool registered = [] {
  // gameplay-pausemenu(top layer, coin counter, queue, coin store, wolf, pause button)
  Registry::instance().addRig("gameplay-pausemenu", [](Environment& env, const Args& a) -> Results {
    PauseMenuDef d;
    d.layer = menu::layerArg(a, 0);
    if (a.size() > 1) d.coinCounter = coinCounterOf(a[1]);
    // Arguments after the layer are optional: a missing one leaves its field empty, which close
    // and loadPauseMenu test for. The queue is held weakly, so the switch does nothing once the
    // queue has gone.
    if (a.size() > 2)
      if (auto q = powerUpQueueOf(a[2]))
        d.setQueueDisabled = [weak = std::weak_ptr<PowerUpQueue>(q)](bool off) {
          if (auto s = weak.lock()) s->setDisable(off);
        };
    if (a.size() > 3) d.coinStore = storeOvalOf(a[3]);
    if (a.size() > 4 && a[4].kind() == lua::Value::Kind::Handle) d.wolf = a[4].asHandle().as<Wolf>(kWolfTag);
    if (a.size() > 5 && a[5].kind() == lua::Value::Kind::Handle)
      d.pauseButton = a[5].asHandle().as<Sprite>(content::kSprite);
    return {pauseMenuHandle(loadPauseMenu(env, d))};
  });
  return true;
}();
}  // namespace

}  // namespace game
