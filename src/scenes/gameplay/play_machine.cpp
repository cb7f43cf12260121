/*
 * Runs a play of a level as a chain of coroutine states: preview, wolf in the cannon, aim, fire,
 * flight, settle, then the next shot or the end, with tutorial and cheat states branching off the
 * cannon. States hold the scene weakly and lock it again after a wait, so a waiting state does not
 * keep a closed scene alive. They hand over through PlayMachine::go, which books the change before
 * the engine's state machine switches. Sound cues run beside the states and share one voice, one
 * music fade and one thread. The states must be registered in Play's order, because go uses the
 * enum value as an index.
 */
#include "scenes/gameplay/play_machine.hpp"

#include <cmath>

#include "code/context.hpp"
#include "code/elements/layer_element.hpp"
#include "code/elements/navigator.hpp"
#include "code/kinds/camera.hpp"
#include "code/kinds/camera_fitter.hpp"
#include "code/kinds/sound.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/state_machine.hpp"
#include "code/kinds/textbox.hpp"
#include "code/kinds/thread.hpp"
#include "engine/anim/seek_move.hpp"
#include "engine/gfx/renderer.hpp"
#include "engine/input/touch_sensor.hpp"
#include "engine/log.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/gameplay/cannon_aim.hpp"
#include "rigs/gameplay/cheat_texts.hpp"
#include "rigs/gameplay/gameplay_camera.hpp"
#include "rigs/gameplay/gameplay_cannon.hpp"
#include "rigs/gameplay/gameplay_hud_queue.hpp"
#include "rigs/gameplay/gameplay_pausemenu.hpp"
#include "rigs/gameplay/tutorial.hpp"
#include "rigs/menu/menu_kit.hpp"
#include "rigs/physics/physics_units.hpp"
#include "rigs/physics/physics_wolf.hpp"
#include "rigs/sound/sound_ambient.hpp"
#include "scenes/gameplay/cheat_states.hpp"
#include "scenes/gameplay/level_end.hpp"
#include "scenes/gameplay/play_rules.hpp"
#include "scenes/gameplay/scene_gameplay.hpp"
#include "shell/constants/game_constants.hpp"
#include "shell/shell_context.hpp"
#include "shell/start/dev_switches.hpp"

namespace game {
namespace {

using Play = PlayMachine::Play;
using Cue = PlayMachine::Cue;
using WeakScene = std::weak_ptr<GameplayScene>;

const char* nameOf(Play p) {
  switch (p) {
    case Play::None: return "NONE";
    case Play::Start: return "START";
    case Play::InCannon: return "IN_CANNON";
    case Play::Aim: return "AIM";
    case Play::Fire: return "FIRE";
    case Play::Flight: return "FLIGHT";
    case Play::Settle: return "SETTLE";
    case Play::NextShot: return "NEXT_SHOT";
    case Play::End: return "END";
    case Play::Tutorial: return "TUTORIAL";
    case Play::CheatMenu: return "CHEAT_MENU";
    case Play::Spin: return "SPIN";
    case Play::CheatRun: return "CHEAT_RUN";
  }
  return "?";
}

double now() { return ctx().engine->clock().elapsed(); }

void queueOff(GameplayScene& s, bool off) {
  if (s.queue) s.queue->setDisable(off);
}

std::shared_ptr<GameplayCannon> cannonOf(const std::shared_ptr<LevelObject>& o) {
  return std::dynamic_pointer_cast<GameplayCannon>(o);
}

// Touches are read only while this holds, so input meant for a scene on top does not reach the
// level. Without a navigator the scene counts as current.
bool isCurrent(const GameplayScene& s) {
  auto* nav = ctx().nav.get();
  return !nav || nav->currentScene().get() == &s;
}

eng::Vec2 pointOn(const std::shared_ptr<Layer>& layer, eng::Vec2 window) {
  if (!layer || !layer->viewport()) return window;
  return layer->wndToWorld(window.x, window.y);
}

// Adds up all cannons: 2 shots left in one and 1 in another give 3. The test for a lost level in
// NEXT_SHOT looks at the current cannon alone.
int shotsRemaining(const GameplayScene& s) {
  int n = 0;
  for (const auto& c : s.cannons)
    if (auto* k = c->asCannon()) n += k->getRemaining();
  return n;
}

// Freezes the counts at the moment of the win. Callers run it before they queue or enter END, so
// what happens during the delay does not change the recorded numbers.
void recordWin(GameplayScene& s) {
  s.highScore = s.score;
  // The coins and gems picked up in this play, as the coin counter counted them.
  auto counter = s.coinCounter;
  s.coins = counter ? counter->getGameplayCoins() : 0;
  s.gems = counter ? counter->getGameplayGems() : GemCounts{};
  s.shotsLeft = shotsRemaining(s);
}

void stopPlay(GameplayScene& s) {
  if (s.world) s.world->stop();
  if (s.playCamera) s.playCamera->fitter->stop();
}

eng::Task<> endAfter(WeakScene weak, std::weak_ptr<PlayMachine> wm, std::uint64_t restarts, double secs) {
  co_await eng::waitSeconds(secs);
  auto sc = weak.lock();
  auto pm = wm.lock();
  // The count taken when the move was queued must still match: queued at 2, a restart makes it 3,
  // and the old win cannot end the new play.
  if (!sc || !pm || pm->restarts != restarts) co_return;
  stopPlay(*sc);
  pm->go(Play::End, true);
}

// A move to END after a delay, dropped when the level restarts in between.
void endLater(GameplayScene& s, PlayMachine& m, double seconds) {
  // The wait gets a coroutine of its own, since the state that calls this finishes right away.
  const WeakScene weak = std::static_pointer_cast<GameplayScene>(s.selfScene());
  const std::weak_ptr<PlayMachine> wm = std::static_pointer_cast<PlayMachine>(m.self());
  runOnce(s.env(), endAfter(weak, wm, m.restarts, seconds));
}

// The title machine: the four titles shown for 2 s, then faded and hidden.
eng::Task<> showTitles(std::vector<std::weak_ptr<Textbox>> titles) {
  for (std::size_t i = 0; i < titles.size(); ++i)
    if (auto t = titles[i].lock()) {
      t->setColor(i % 2 ? eng::Color{0, 0, 0, 1} : eng::Color{1, 1, 1, 1});
      t->setVisible(true);
    }
  co_await eng::waitSeconds(2);
  std::shared_ptr<const eng::Waitable> last;
  for (std::size_t i = 0; i < titles.size(); ++i)
    if (auto t = titles[i].lock()) {
      // Titles at even places fade in 1 s and those at odd places in 0.5 s, so waiting for the
      // first title's fade covers the others too.
      auto f = eng::seekColor(*ctx().actions, t, 0, 0, 0, 0, i % 2 ? 0.5 : 1, eng::Ease::Linear);
      if (i == 0) last = f;
    }
  co_await eng::waitFor(last);
  for (std::size_t i = 0; i < titles.size(); ++i)
    if (auto t = titles[i].lock()) {
      t->setVisible(false);
      t->setColor(i % 2 ? eng::Color{0, 0, 0, 1} : eng::Color{1, 1, 1, 1});
    }
}

// CUE_MUSIC's second half: the music starts again 1 s later when it is not playing.
eng::Task<> musicAgain(std::weak_ptr<Sound> music) {
  co_await eng::waitSeconds(1);
  // An unknown playing state counts as playing, so music that may already be running is not
  // started again.
  if (auto m = music.lock(); m && !m->isPlaying().value_or(true)) m->play();
}

// Strong pointers to the scene and its machine, true only when both exist. In a state, let it go
// out of scope before a co_await; held across a wait it would keep a closed scene alive.
struct Ctx {
  std::shared_ptr<GameplayScene> s;
  std::shared_ptr<PlayMachine> m;
  explicit operator bool() const { return s && m; }
};

Ctx lock(const WeakScene& ws) {
  Ctx c;
  c.s = ws.lock();
  if (c.s) c.m = c.s->playMachine;
  return c;
}

// Body of the NONE state: it does nothing but fill the first place in the state list.
eng::Task<> nothing() { co_return; }

// The pause button lit and clickable while the wolf sits in the cannon, dimmed and off from a shot on.
void setPauseButton(GameplayScene& s, bool on) {
  if (!s.pauseButton) return;
  s.pauseButton->setIndex(on ? SD_GAMEPLAY2_HUD_PAUSE_BUTTON : SD_GAMEPLAY2_HUD_PAUSE_BUTTON_DIM);
  if (s.pauseButton->button) s.pauseButton->button->setClickEnabled(on);
}

eng::Task<> startState(WeakScene ws) {
  {
    auto c = lock(ws);
    if (!c) co_return;
    auto& s = *c.s;
    if (s.camera) s.camera->setLoc(500, 100);
    if (s.world) s.world->start();
    if (s.playCamera) s.playCamera->fitter->start();
    // No pausing during the preview; IN_CANNON turns the button on again.
    if (s.pauseButton && s.pauseButton->button) s.pauseButton->button->setClickEnabled(false);
    if (s.music) s.music->play();
  }
  // The world and the fitter get one frame before the smooth damping is set, so the fitter's first
  // frame still runs with its earlier damping.
  co_await eng::nextFrame();
  double preview = 0;
  {
    auto c = lock(ws);
    if (!c) co_return;
    auto& s = *c.s;
    if (s.playCamera) s.playCamera->fitter->setDamping(camera::kSmoothDamping);
    // The sky behind every layer: a small level clears with its background's colour node (which
    // follows the shades), a mansion with its definition's colour.
    if (auto* r = ctx().renderer) {
      if (s.definition.isBig() && s.definition.clearColor) {
        const auto& k = *s.definition.clearColor;
        r->setClearColor(eng::Color{static_cast<float>(k[0]), static_cast<float>(k[1]), static_cast<float>(k[2]),
                                    static_cast<float>(k[3])});
      } else if (s.background.clearColor) {
        r->setClearColor(s.background.clearColor);
      }
    }
    // The titles over the preview: shown for 2 s, then faded.
    if (!s.titles.empty() && c.m) {
      const std::vector<std::weak_ptr<Textbox>> titles(s.titles.begin(), s.titles.end());
      // Runs on the title thread, so the preview wait below is not held up. The show lasts about 3
      // s, 2 s plus the longest fade; with a preview of 1.5 s the titles are still up when
      // IN_CANNON begins.
      c.m->showTitles(titles);
    }
    if (s.playCamera) s.playCamera->onPreview();
    preview = s.definition.previewDuration;
  }
  co_await eng::waitSeconds(preview);
  auto c = lock(ws);
  if (!c) co_return;
  // The play iterations apply only from here on; during the preview the world keeps the numbers it
  // had before.
  if (c.s->world) c.s->world->setIterations(physics::kPlayIterations, physics::kPlayIterations);
  if (c.s->playCamera) c.s->playCamera->onEnterCannon();
  c.m->go(Play::InCannon);
}

// Whether the fitter has come close to the cannon's framing (or there is nothing to wait for).
bool framed(const WeakScene& ws) {
  auto c = lock(ws);
  // A closed scene also counts as framed, so the waiting loop ends; the code after it locks again
  // and finds nothing to do.
  return !c || !c.s->playCamera || c.s->playCamera->fitter->getFitDistance() < play::kFitCloseEnough;
}

// One frame of IN_CANNON's polling; false when the state is over.
bool inCannonFrame(const WeakScene& ws) {
  auto c = lock(ws);
  if (!c) return false;
  auto& s = *c.s;
  // An open pause menu skips the whole frame, the win check included, but true keeps the state
  // alive, so polling goes on once the menu closes.
  if (s.pauseMenuOpen()) return true;
  auto* touch = ctx().touch;
  auto cannon = cannonOf(s.currentCannon);
  // A power loaded for the first time in this save shows its card once.
  if (s.wolf && s.wolf->power > 0)
    if (auto tutorial = play::powerTutorial(s.wolf->power))
      if (auto card = s.tutorialCard; card && !card->registerTutorial(*tutorial)) {
        c.m->go(Play::Tutorial);
        return false;
      }
  if (touch && touch->down() && isCurrent(s)) {
    const auto w = pointOn(s.worldLayer, touch->position());
    const auto hud = pointOn(s.hudLayer, touch->position());
    // The loaded power's icon sits on the cannon and a tap on it gives the power back: off the
    // plunger, a press on the icon is no pull.
    const auto& icon = s.wolf ? s.wolf->powerIcon : nullptr;
    const bool onIcon = icon && icon->visible() && icon->inside(w.x, w.y);
    if (cannon && (cannon->onPlunger(w.x, w.y) || (!onIcon && cannon->insidePull(w.x, w.y)))) {
      cannon->grabAt(w.x, w.y);
      c.m->go(Play::Aim);
      return false;
    }
    // The cheat menu needs both press and release on its button. cheatPressed carries the press
    // over to the frame of the release, where it is cleared whether or not the menu opens.
    if (s.cheatButton && s.cheatButton->inside(hud.x, hud.y))
      c.m->cheatPressed = true;
    else if (s.playCamera)
      s.playCamera->update(s.worldLayer);
  } else if (touch && touch->up() && isCurrent(s)) {
    const auto hud = pointOn(s.hudLayer, touch->position());
    const bool open = c.m->cheatPressed && s.definition.cheatMode != levels::CheatMode::Off && s.cheatButton &&
                      s.cheatButton->inside(hud.x, hud.y);
    c.m->cheatPressed = false;
    if (open) {
      menu::logEvent(cheat::texts::kOpenCheat, cheat::eventData(s));
      if (s.clickSound) s.clickSound->play();
      c.m->go(Play::CheatMenu);
      return false;
    }
  }
  // The last enemy can fall while the wolf is still loaded. Polling stops here, and the delayed
  // move to END runs apart from this state, so state_ stays IN_CANNON until it comes.
  if (s.livingEnemies == 0) {
    recordWin(s);
    endLater(s, *c.m, play::kWinDelayInCannon);
    return false;
  }
  return true;
}

eng::Task<> inCannonState(WeakScene ws) {
  {
    auto c = lock(ws);
    if (!c) co_return;
    auto& s = *c.s;
    s.busy = false;
    auto cannon = cannonOf(s.currentCannon);
    // The queue learns the current cannon on each entry, because a flight may have ended in a
    // different one.
    if (s.queue) s.queue->setCannon(cannon);
    if (s.wolf) s.wolf->gotoInCannonState(cannon);
    if (cannon) {
      cannon->gotoOccupiedState();
      // One card for each entry: TUTORIAL comes back to IN_CANNON, which asks the cannon again.
      // The cheat and pause buttons below are therefore enabled only when the cannon has no card
      // left.
      if (auto tutorial = cannon->getTutorial()) {
        if (auto card = s.tutorialCard) card->loadTutorial(*tutorial);
        c.m->go(Play::Tutorial);
        co_return;
      }
    }
    s.cheatSetClickEnabled(true);
    setPauseButton(s, true);
  }
  while (!framed(ws)) co_await eng::nextFrame();
  {
    // The queue comes on and pulses its icons, unless the pause menu is open.
    std::shared_ptr<PowerUpQueue> queue;
    if (auto c = lock(ws)) {
      if (c.s->pauseMenuOpen())
        queueOff(*c.s, true);
      else
        queue = c.s->queue;
    }
    if (queue) {
      // The task is taken first and the local pointer dropped before the wait, so this state does
      // not hold the queue while its icons pulse.
      auto pulse = queue->pulseAll();
      queue.reset();
      co_await pulse;
    }
  }
  // From here readyForShot can answer true. Any state change clears the flag again in enter.
  if (auto c = lock(ws)) c.m->polling = true;
  while (inCannonFrame(ws)) co_await eng::nextFrame();
}

eng::Task<> aimState(WeakScene ws) {
  std::shared_ptr<GameplayCannon> cannon;
  {
    auto c = lock(ws);
    if (!c) co_return;
    c.s->busy = true;
    queueOff(*c.s, true);
    c.m->cue(Cue::Pull);
    // Unlike the scene, the cannon is held through the wait, since the awaited aim belongs to it.
    // It is released before the scene is locked again.
    cannon = cannonOf(c.s->currentCannon);
    if (!cannon) co_return;
    cannon->gotoAimingState();
  }
  co_await cannon->waitForAim();
  cannon.reset();
  // An abandoned pull goes to FIRE as well; FIRE tells it from a shot by its power.
  if (auto c = lock(ws)) c.m->go(Play::Fire);
}

eng::Task<> fireState(WeakScene ws) {
  auto c = lock(ws);
  if (!c) co_return;
  auto& s = *c.s;
  auto cannon = cannonOf(s.currentCannon);
  if (!cannon) co_return;
  const auto [angle, power] = cannon->getShotData();
  s.killsThisShot = 0;
  // No power means no shot. The flag and queue that AIM changed are put back, and the wolf returns
  // to the cannon; the Quiet cue ends the pull sound and, in a small level, brings the music back.
  if (power <= 0) {
    s.busy = false;
    queueOff(s, false);
    c.m->go(Play::InCannon);
    c.m->cue(Cue::Quiet);
    co_return;
  }
  cannon->animateNumber();
  s.cheatSetClickEnabled(false);
  setPauseButton(s, false);
  const auto impulse = cannon::launchImpulse(angle, power);
  s.busy = false;
  queueOff(s, false);  // power-ups can be used in flight
  c.m->cue(Cue::Shot);
  if (s.wolf) s.wolf->gotoFireState(cannon, impulse.x, impulse.y);
  c.m->go(Play::Flight);
  // The camera gets the shot angle less 90: a shot at 135 is passed on as 45.
  if (s.playCamera) s.playCamera->onShootCannon(angle - 90);
}

// One frame of FLIGHT: re-entry into an open cannon, then the rest rules; false when it is over.
bool flightFrame(const WeakScene& ws, play::FlightRest& rest) {
  auto c = lock(ws);
  if (!c || !c.s->wolf) return false;
  auto& s = *c.s;
  auto& wolf = *s.wolf;
  const auto at = wolf.getLoc();
  if (!s.singleCannon) {
    for (const auto& o : s.cannons) {
      auto k = cannonOf(o);
      if (!k) continue;
      const bool inRange = k->inRange(at.x, at.y);
      // The cannon just fired is opened here once the wolf is out of its range, and only if it has
      // shots left. Leaving opens it in one frame; coming back in range in a later frame takes the
      // wolf in.
      if (o == s.currentCannon && k->getRemaining() > 0 && !inRange) k->setIsOpen(true);
      if (k->isOpen() && inRange && k->getRemaining() > 0) {
        eng::logLine("in range");
        // Must change before the move to IN_CANNON, which loads the wolf into whatever
        // currentCannon names.
        s.currentCannon = o;
        if (s.playCamera) {
          s.playCamera->setCurCannon(k);
          s.playCamera->onReset();
          s.playCamera->onEnterCannon();
        }
        c.m->cue(Cue::Next);
        c.m->go(Play::InCannon);
        return false;
      }
    }
  }
  play::WolfSample sample;
  sample.power = wolf.power;
  sample.pos = at;
  if (wolf.physics->body) {
    sample.vel = wolf.physics->body->getLinearVelocity();
    sample.angularVelocity = wolf.physics->body->getAngularVelocity();
    sample.awake = wolf.physics->body->isAwake();
  }
  sample.onMovingPlatform = wolf.onMovingPlatform;
  // The rest rules are told about a pause, so they can treat frames in which the world stands
  // still differently from a wolf at rest.
  const bool paused = s.world && s.world->isPaused;
  if (!rest.frame(sample, paused)) return true;
  // The ball breaks in two as the flight ends. With the wolf at x 500 the halves start at 468 and
  // 532, then fall, turn in opposite directions and fade out; settleEnd hides them.
  if (wolf.power == POWER_BALL && s.ballHalf1 && s.ballHalf2) {
    s.ballHalf1->setLoc(at.x - 32, at.y);
    s.ballHalf2->setLoc(at.x + 32, at.y);
    auto& a = *ctx().actions;
    for (auto& h : {s.ballHalf1, s.ballHalf2}) {
      h->setColor(1, 1, 1, 1);
      h->setRot(0);
      h->setVisible(true);
      eng::seekColor(a, h, 0, 0, 0, 0, 1, eng::Ease::SoftEaseIn);
      eng::moveLoc(a, h, 0, -100, 1, eng::Ease::SoftEaseIn);
    }
    eng::moveRot(a, s.ballHalf1, 60, 1, eng::Ease::SoftEaseIn);
    eng::moveRot(a, s.ballHalf2, -60, 1, eng::Ease::SoftEaseIn);
    eng::moveLoc(a, s.ballHalf1, -50, 0, 0.5, eng::Ease::SoftEaseIn);
    eng::moveLoc(a, s.ballHalf2, 50, 0, 0.5, eng::Ease::SoftEaseIn);
  }
  c.m->go(Play::Settle);
  return false;
}

eng::Task<> flightState(WeakScene ws) {
  // Lives in the coroutine, so every flight starts with fresh rest rules while the value carries
  // over from frame to frame.
  play::FlightRest rest;
  while (flightFrame(ws, rest)) co_await eng::nextFrame();
}

// SETTLE's beginning: the wolf celebrates or is dizzy; the camera calms down.
void settleBegin(const WeakScene& ws) {
  auto c = lock(ws);
  if (!c) return;
  auto& s = *c.s;
  if (s.livingEnemies == 0) {
    if (s.playCamera) s.playCamera->onVictory();
    if (s.wolf) s.wolf->gotoCelebratoryState();
  } else if (s.wolf) {
    s.wolf->gotoDizzyState();
  }
  if (s.playCamera) s.playCamera->onReset();
}

bool swipedNow(const WeakScene& ws, play::SwipeTracker& swipe) {
  auto c = lock(ws);
  auto* t = ctx().touch;
  if (!c || !t || !isCurrent(*c.s)) return false;
  return swipe.frame(t->isDown(), t->up(), t->position());
}

// 0: not yet at rest; 1: at rest; 2: at rest with the grace skipped (2 s passed or a swipe).
int settleFrame(const WeakScene& ws, double start, play::SwipeTracker& swipe) {
  auto c = lock(ws);
  // Ends the waiting loop when the scene is gone; settleEnd then finds no scene and does nothing.
  if (!c) return 2;
  std::vector<eng::Vec2> velocities;
  if (c.s->world)
    for (const auto& o : c.s->world->trackedObjects()) {
      auto sp = std::dynamic_pointer_cast<Sprite>(o);
      // Objects without a live body have no speed to measure and do not delay the rest.
      if (!sp || !sp->physics || !sp->physics->body || sp->physics->body->isGone()) continue;
      velocities.push_back(sp->physics->body->getLinearVelocity());
    }
  // Read before the time test, not inside it: the tracker has to see the touch each frame to
  // recognise a swipe.
  const bool swiped = swipedNow(ws, swipe);
  if (now() - start >= play::kSettleGrace || swiped) return 2;
  return play::levelAtRest(velocities) ? 1 : 0;
}

void settleEnd(const WeakScene& ws) {
  auto c = lock(ws);
  if (!c) return;
  auto& s = *c.s;
  if (s.ballHalf1) s.ballHalf1->setVisible(false);
  if (s.ballHalf2) s.ballHalf2->setVisible(false);
  // Counted again, because falling objects can kill the last enemy after settleBegin. A wolf that
  // began dizzy then celebrates after all.
  if (s.livingEnemies == 0) {
    if (s.playCamera) s.playCamera->onVictory();
    if (s.wolf) s.wolf->gotoCelebratoryState();
    recordWin(s);
    endLater(s, *c.m, play::kWinDelaySettle);
  } else {
    c.m->go(Play::NextShot);
  }
}

eng::Task<> settleState(WeakScene ws) {
  settleBegin(ws);
  const double start = now();
  play::SwipeTracker swipe;
  int rest = 0;
  while ((rest = settleFrame(ws, start, swipe)) == 0) co_await eng::nextFrame();
  if (rest == 1) {
    // The grace second, cut short by a swipe.
    const double until = now() + play::kSettleExtra;
    // At least one frame passes before the first test, so the swipe tracker is not fed the same
    // frame's touch twice.
    do {
      co_await eng::nextFrame();
    } while (now() < until && !swipedNow(ws, swipe));
  }
  settleEnd(ws);
}

eng::Task<> nextShotState(WeakScene ws) {
  auto c = lock(ws);
  if (!c) co_return;
  auto& s = *c.s;
  auto* cannon = s.currentCannon ? s.currentCannon->asCannon() : nullptr;
  if (!cannon || cannon->getRemaining() <= 0) {
    // Only the current cannon counts: another cannon's shots do not save the level.
    const bool won = s.livingEnemies == 0;
    if (won) recordWin(s);
    if (s.world) s.world->stop();
    c.m->go(Play::End, won);
    co_return;
  }
  c.m->cue(Cue::Return);
  if (s.playCamera) s.playCamera->onReEnterCannon();
  c.m->go(Play::InCannon);
}

eng::Task<> tutorialState(WeakScene ws) {
  // The card is fetched from the scene for each move, so no wait holds the scene's rigs.
  eng::Task<> fadeIn;
  // Without a card the task stays empty, and valid() keeps it from being awaited.
  if (auto c = lock(ws))
    if (auto card = c.s->tutorialCard) fadeIn = card->animateIn();
  if (fadeIn.valid()) co_await fadeIn;
  if (auto c = lock(ws)) {
    c.s->busy = true;
    c.s->cheatSetClickEnabled(false);
    queueOff(*c.s, true);
  }
  for (;;) {
    // Waiting first means that a release in the frame the card finished coming in does not close
    // it at once.
    co_await eng::nextFrame();
    auto c = lock(ws);
    if (!c) co_return;
    auto* t = ctx().touch;
    if (t && t->up() && isCurrent(*c.s)) break;
  }
  eng::Task<> slideOut;
  if (auto c = lock(ws))
    if (auto card = c.s->tutorialCard) slideOut = card->animateOut();
  if (slideOut.valid()) co_await slideOut;
  if (auto c = lock(ws)) {
    c.s->busy = false;
    queueOff(*c.s, false);
    c.m->go(Play::InCannon);
  }
}

eng::Task<> endState(WeakScene ws, bool win) {
  {
    auto c = lock(ws);
    if (!c) co_return;
    auto& s = *c.s;
    if (ctx().flags.ANDROID_DEVICE.value_or(false) || ctx().flags.KINDLE_DEVICE.value_or(false))
      s.installIgnoringBackHandler();
    // NEXT_SHOT stops only the world on its way here, so the camera fitter may still be running.
    stopPlay(s);
    if (s.pauseMenu && s.pauseMenu->isActive()) s.pauseMenu->forceClose();
    s.busy = true;
    queueOff(s, true);
    c.m->stopCueVoice();
    if (s.music) s.music->stop();
    if (s.steeringSong) s.steeringSong->stop();
    if (s.ambientPlayer) s.ambientPlayer->stop();
    if (s.pauseButton) {
      s.pauseButton->setVisible(false);
      s.pauseButton->button->setClickEnabled(false);
    }
    s.cheatSetClickEnabled(false);
    if (s.cheatButton) s.cheatButton->setVisible(false);
    const auto* shell = ShellContext::current();
    // A test run logs its result line and raises the event at once, without popups or a player's
    // choice.
    if (shell && shell->config && shell->config->TEST_GAMEPLAY) {
      eng::logLine(testLevelLine(s, win));
      s.navEvent(win ? GameplayScene::EVENT_WIN : GameplayScene::EVENT_LOSE);
      co_return;
    }
  }
  // The popups take over: the breakdown or the failure, then the player's choice.
  co_await runLevelEnd(ws, win);
}

}  // namespace

PlayMachine::PlayMachine() : Element("play machine") {}

std::string testLevelLine(const GameplayScene& s, bool won) {
  if (!won) return "test level lost: " + s.levelName + " score " + std::to_string(s.score);
  // shotsLeft is the count recorded at the win; without it the cannons are counted now. With 9
  // shots in total and 4 left the line reads "shots 5/9".
  const int left = s.shotsLeft.value_or(shotsRemaining(s));
  return "test level won: " + s.levelName + " score " + std::to_string(s.score) + " shots " +
         std::to_string(s.totalShots - left) + "/" + std::to_string(s.totalShots);
}

// The bookkeeping shared by go, goSpin and goCheatRun. It answers false when the scene is gone,
// and the caller then leaves the state machine alone.
bool PlayMachine::enter(Play st) {
  auto s = scene_.lock();
  if (!s) return false;
  state_ = st;
  polling = false;
  trace.emplace_back(nameOf(st));
  ++s->playGeneration;  // a pending kill-wall move is dropped by any state change
  return true;
}

void PlayMachine::go(Play st, bool win) {
  // These two states take an argument of their own, so the plain call passes a default: wheel 1,
  // or an empty key. The win flag is used for END only.
  if (st == Play::Spin) return goSpin(1);
  if (st == Play::CheatRun) return goCheatRun(std::string());
  if (!enter(st)) return;
  if (st == Play::End)
    machine_->goTo(end_, win);
  else
    machine_->goTo(std::static_pointer_cast<State>(states_[static_cast<std::size_t>(st)]));
}

void PlayMachine::goSpin(int wheel) {
  if (enter(Play::Spin)) machine_->goTo(spin_, wheel);
}

void PlayMachine::goCheatRun(std::string key) {
  if (enter(Play::CheatRun)) machine_->goTo(cheatRun_, std::move(key));
}

// The living enemies are tested too, because after a win in the cannon the state and the polling
// flag stay set until the delayed END arrives.
bool PlayMachine::readyForShot() const {
  auto s = scene_.lock();
  return s && state_ == Play::InCannon && polling && isCurrent(*s) && !s->pauseMenuOpen() && s->livingEnemies > 0;
}

void PlayMachine::restart() {
  auto s = scene_.lock();
  if (!s) return;
  // Raised before the new START, so an END still waiting from the old play no longer matches and
  // is dropped.
  ++restarts;
  if (s->wolf) s->wolf->gotoHaltState(cannonOf(s->currentCannon));
  go(Play::Start);
  cue(Cue::Music);
}

// Called before each new fade: a fade to 0 and one to 0.5 running together would both drive the
// same volume.
void PlayMachine::stopMusicFade() {
  if (musicFade_) musicFade_->stop();
  musicFade_.reset();
}

void PlayMachine::stopCueVoice() {
  if (voice_) voice_->stop();
}

// In a big level only the pull is heard; the other cues stop the voice there and leave the music
// alone. In a small level the pull fades the music out, and Return, Next and Quiet end by calling
// the Music cue, which fades it back in.
void PlayMachine::cue(Cue c) {
  auto s = scene_.lock();
  if (!s) return;
  const bool big = s->bigLevel;
  auto stopSteering = [&] {
    if (s->steeringSong && s->steeringSong->isPlaying().value_or(false)) s->steeringSong->stop();
  };
  switch (c) {
    case Cue::Music:
      stopSteering();
      if (big) {
        voice_->stop();
        return;
      }
      stopMusicFade();
      // After Return the music is stopped at this point. The fade to 0.5 starts now and takes 2 s,
      // and musicAgain starts the sound about 1 s into it.
      if (s->music) musicFade_ = s->music->seekVolume(0.5, 2, eng::Ease::EaseOut);
      {
        const std::weak_ptr<Sound> music = s->music;
        cueThread_->run(musicAgain(music));
      }
      return;
    case Cue::Pull:
      voice_->play(pull_);
      if (big) return;
      // Arms the crash sound for the coming shot: the wolf's impact listener cues Crash only while
      // this is false. Crash sets it, so later impacts stay silent; Return, Next and Quiet set it
      // too, so a wolf back in the cannon makes no crash.
      crashCued = false;
      stopMusicFade();
      if (s->music) musicFade_ = s->music->seekVolume(0, 2, eng::Ease::SharpEaseIn);
      return;
    case Cue::Shot:
      if (big) {
        voice_->stop();
        return;
      }
      // The steering song takes the place of the shot sound; a later Crash, Return or Music cue
      // stops it.
      if (s->wolf && s->wolf->power == POWER_STEERING && s->steeringSong)
        s->steeringSong->play();
      else
        voice_->play(shot_);
      return;
    case Cue::Crash:
      stopSteering();
      if (big) {
        voice_->stop();
        return;
      }
      voice_->play(crash_);
      crashCued = true;
      return;
    case Cue::Return:
      stopSteering();
      if (big) {
        voice_->stop();
        return;
      }
      if (s->music) s->music->stop();
      voice_->play(return_);
      crashCued = true;
      // In a small level the Music cue leaves the voice alone, so the return sound plays on while
      // the music comes back.
      cue(Cue::Music);
      return;
    case Cue::Next:
    case Cue::Quiet:
      if (big) {
        voice_->stop();
        return;
      }
      if (c == Cue::Next)
        voice_->play(next_);
      else
        voice_->stop();
      crashCued = true;
      cue(Cue::Music);
      return;
  }
}

// One thread for every play's titles: a restart replaces the show instead of adding a thread.
void PlayMachine::showTitles(const std::vector<std::weak_ptr<Textbox>>& titles) {
  // The game:: prefix is needed: inside this member the plain name would find the member itself,
  // not the coroutine.
  if (titleThread_) titleThread_->run(game::showTitles(titles));
}

std::shared_ptr<PlayMachine> buildPlayMachines(GameplayScene& s) {
  auto& env = s.env();
  auto m = env.add(Element::make<PlayMachine>());
  m->scene_ = std::static_pointer_cast<GameplayScene>(s.selfScene());
  s.playMachine = m;
  auto sound = [&env](const char* file) {
    auto snd = makeSound(env, std::string("resources/sound/") + file, false);
    snd->setVolume(0.5);
    return snd;
  };
  m->voice_ = makeSoundVoice(env);
  m->pull_ = sound("cannon_pull.ogg");
  m->shot_ = sound("cannon_shot.ogg");
  m->crash_ = sound("stage_crash.ogg");
  m->return_ = sound("cannon_return.ogg");
  m->next_ = sound("cannon_next.ogg");
  m->cueThread_ = makeThread(env);
  m->titleThread_ = makeThread(env);
  m->machine_ = makeStateMachine(env);
  WeakScene ws = m->scene_;
  // In Play's order: NONE to NEXT_SHOT, END (with its win), TUTORIAL, then the cheat states
  // (cheat_states.cpp), SPIN and CHEAT_RUN with their own arguments.
  using Body = std::function<eng::Task<>()>;
  // Each call appends to states_, so the order of the calls below is what ties a state to its Play
  // value. A new state has to go in at its place in the enum.
  auto plain = [&m](Body b) {
    auto st = m->machine_->newState();
    st->script(std::move(b));
    m->states_.push_back(st);
  };
  plain([] { return nothing(); });
  plain([ws] { return startState(ws); });
  plain([ws] { return inCannonState(ws); });
  plain([ws] { return aimState(ws); });
  plain([ws] { return fireState(ws); });
  plain([ws] { return flightState(ws); });
  plain([ws] { return settleState(ws); });
  plain([ws] { return nextShotState(ws); });
  m->end_ = m->machine_->newState<bool>();
  m->end_->script([ws](bool win) { return endState(ws, win); });
  // Typed states are entered through their own pointers, but they are listed as well to keep the
  // places after them right: END takes 8, so TUTORIAL lands on 9.
  m->states_.push_back(m->end_);
  plain([ws] { return tutorialState(ws); });
  plain([ws] { return cheatMenuState(ws); });
  m->spin_ = m->machine_->newState<int>();
  m->spin_->script([ws](int wheel) { return spinState(ws, wheel); });
  m->states_.push_back(m->spin_);
  m->cheatRun_ = m->machine_->newState<std::string>();
  m->cheatRun_->script([ws](std::string key) { return cheatRunState(ws, std::move(key)); });
  m->states_.push_back(m->cheatRun_);
  std::weak_ptr<PlayMachine> wm = m;
  // The wolf, the scene's hooks and the touch sensor keep these closures, so they hold the machine
  // weakly and do nothing once it is gone.
  if (s.wolf)
    s.wolf->setListener(Wolf::EVENT_IMPACT, [wm] {
      if (auto pm = wm.lock(); pm && !pm->crashCued) pm->cue(Cue::Crash);
    });
  s.enterNextShot = [wm] {
    if (auto pm = wm.lock()) pm->go(Play::NextShot);
  };
  s.restartMachines = [wm] {
    if (auto pm = wm.lock()) pm->restart();
  };
  // A scripted "wait ready" waits for this level's cannon (the newest level loaded installs its own).
  if (auto* touch = ctx().touch)
    touch->setReadyCheck([wm] {
      // The sensor can outlive the level; an expired machine then simply answers not ready.
      auto pm = wm.lock();
      return pm && pm->readyForShot();
    });
  return m;
}

}  // namespace game
