/*
 * Runs the buying, spinning and carrying out of a cheat as three coroutines, each started by the
 * play machine. The menu opens an offer on the wheel, a paid YES hands on to the spin, and the
 * spin's result hands on to the run of the chosen effect. Play stays locked from the offer until a
 * state goes back to the cannon, and the wheel and its prices live in the scene so that they pass
 * from one state to the next. Each state holds the scene weakly across its waits, locks it again
 * afterwards and ends when it is gone.
 */
#include "scenes/gameplay/cheat_states.hpp"

#include <cmath>

#include "code/context.hpp"
#include "code/elements/layer_element.hpp"
#include "code/elements/navigator.hpp"
#include "code/kinds/sound.hpp"
#include "code/kinds/sprite.hpp"
#include "engine/input/touch_sensor.hpp"
#include "engine/log.hpp"
#include "rigs/gameplay/cheat_texts.hpp"
#include "rigs/gameplay/cheat_wheel.hpp"
#include "rigs/gameplay/gameplay_hud_queue.hpp"
#include "rigs/menu/menu_kit.hpp"
#include "scenes/gameplay/play_machine.hpp"
#include "scenes/gameplay/scene_gameplay.hpp"
#include "scenes/shop/scene_menu_poor.hpp"
#include "shell/achievements/achievements.hpp"
#include "shell/game_state.hpp"
#include "shell/shell_context.hpp"
#include "shell/start/dev_switches.hpp"

namespace game {

namespace cheat {

// Without a game state the coins read 0, and the difficulty is left out when the scene has none,
// so a reader can't count on that key.
eng::Json eventData(const GameplayScene& s) {
  const auto* st = menu::state();
  eng::Json j{{"levelName", s.levelName}, {"coins", st ? st->coins : 0.0}};
  if (s.difficulty) j["difficulty"] = *s.difficulty;
  return j;
}

// Rounds down: 2.7 gives 2 and 0.9 gives 0. NaN and infinity are caught before the cast to int,
// which would be undefined for them.
int couponsHeld(double spins) {
  if (!std::isfinite(spins) || spins < 1) return 0;
  return static_cast<int>(std::floor(spins));
}

// Both balances are changed in place, and a refusal leaves them untouched. With price 100 and no
// coupon, 250 coins become 150, while 99 coins give No.
Paid pay(double& coins, double& coupons, int price, bool couponOffered) {
  if (couponOffered && couponsHeld(coupons) > 0) {
    coupons -= 1;
    return Paid::Coupon;
  }
  if (price <= 0) return Paid::Coins;  // a free spin
  // A malformed balance counts as too little, because a NaN would slip past the comparison with
  // the price.
  if (!std::isfinite(coins) || coins < price) return Paid::No;
  coins -= price;
  return Paid::Coins;
}

}  // namespace cheat

namespace {

using WeakScene = std::weak_ptr<GameplayScene>;
using Play = PlayMachine::Play;

// Keeps touches meant for a popup on top from reaching the wheel underneath. Without a navigator
// the scene counts as current.
bool isCurrent(const GameplayScene& s) {
  auto* nav = ctx().nav.get();
  return !nav || nav->currentScene().get() == &s;
}

// The HUD point of a touch released in this frame while the scene is current.
std::optional<eng::Vec2> releasedOnHud(const GameplayScene& s) {
  // The touch position is in window coordinates and the wheel's hit tests take HUD coordinates,
  // hence the conversion. A HUD layer without a viewport gives the window point unchanged.
  auto* t = ctx().touch;
  if (!t || !t->up() || !isCurrent(s)) return std::nullopt;
  const auto w = t->position();
  if (!s.hudLayer || !s.hudLayer->viewport()) return w;
  return s.hudLayer->wndToWorld(w.x, w.y);
}

void log(const GameplayScene& s, const char* name) { menu::logEvent(name, cheat::eventData(s)); }

void playSound(const std::shared_ptr<Sound>& snd) {
  if (snd) snd->play();
}

// Busy on, the cheat button and the queue off; and back.
void lockPlay(GameplayScene& s) {
  s.busy = true;
  s.cheatSetClickEnabled(false);
  if (s.queue) s.queue->setDisable(true);
}
// Called before each return to the cannon from these states. The hand-over to the spin or to the
// cheat run leaves the lock on.
void unlockPlay(GameplayScene& s) {
  s.busy = false;
  s.cheatSetClickEnabled(true);
  if (s.queue) s.queue->setDisable(false);
}

GameState* gameState() { return menu::state(); }

// Pushes a popup over the level, waits for its event and takes it off again; its event.
eng::Task<std::optional<int>> coinPopup(std::string file) {
  // The file name is taken by value because the coroutine still needs it after its caller's
  // expression has ended.
  Navigator& nav = *ctx().nav;
  std::shared_ptr<Scene> popup;
  try {
    popup = nav.loadScene(file, file == "scene-menu-poor" ? Args{} : Args{lua::Value(0), lua::Value(0)});
  } catch (const std::exception& e) {
    eng::logLine(std::string("error: ") + e.what());
    // A popup that can't be loaded counts as closed without a choice, so the caller carries on
    // with its offer.
    co_return std::nullopt;
  }
  nav.pushPopup(popup);
  co_await popup->waitEvent();
  // The event is copied before the popup is taken off.
  const auto ev = popup->lastEvent;
  nav.popScene();
  co_return ev;
}

// The not-enough-coins path: on Kindle the message popup, not waited for; elsewhere the popup
// with its two ways to more coins.
eng::Task<> notEnoughCoins() {
  auto* c = GameContext::current();
  if (!c || !c->nav) co_return;
  if (c->flags.KINDLE_DEVICE.value_or(false)) {
    try {
      c->nav->pushPopup(c->nav->loadScene("scene-message-ok", {0, 0, std::string(cheat::texts::kKindleNotEnough),
                                                               std::string(cheat::texts::kOpenCoinStore)}));
    } catch (const std::exception& e) {
      eng::logLine(std::string("error: ") + e.what());
    }
    co_return;
  }
  // An empty event matches neither branch, so closing the popup without a choice leads straight
  // back to the offer.
  const auto ev = co_await coinPopup(std::string("scene-menu-poor"));
  if (ev == MenuPoorScene::EVENT_FREE_COINS) {
    co_await coinPopup(std::string("scene-menu-free-coins"));
  } else if (ev == MenuPoorScene::EVENT_BUY_COINS) {
    co_await coinPopup(std::string("scene-menu-store-coins"));
  }
}

std::optional<std::string> forcedCheat() {
  const auto* shell = ShellContext::current();
  if (!shell || !shell->config) return std::nullopt;
  return shell->config->FORCE_CHEAT;
}

// The wheel, made on the first visit and set up by the level's cheat mode.
CheatWheel& wheelOf(GameplayScene& s) {
  // Cheat mode and forced cheat are read at this one moment; later visits reuse the wheel with the
  // prices it has then. Free and Special both set all three prices to 0.
  if (!s.cheatWheel) {
    CheatWheelDef def;
    def.layer = s.hudLayer;
    def.forcedCheat = forcedCheat();
    s.cheatWheel = loadCheatWheel(s.env(), def);
    if (s.definition.cheatMode == levels::CheatMode::Free) {
      s.cheatWheel->setWheelPrices({0, 0, 0});
    } else if (s.definition.cheatMode == levels::CheatMode::Special) {
      s.cheatWheel->setWheelPrices({0, 0, 0});
      s.cheatWheel->setSpecialMode();
    }
  }
  return *s.cheatWheel;
}

// A cheat menu or spin cut off by a restart takes the wheel off the screen and stops its music.
struct WheelGuard {
  // The destructor also runs on ordinary exits, not just on a cut. The menu sets handedOn just
  // before it starts the spin, since the spin goes on with the same wheel; the spin never sets it,
  // so its wheel is cleared on every way out.
  WeakScene ws;
  bool handedOn = false;
  ~WheelGuard() {
    if (handedOn) return;
    if (auto s = ws.lock(); s && s->cheatWheel) s->cheatWheel->clear();
  }
};

int firstPrice(const GameplayScene& s) { return s.wheelPrices.empty() ? 0 : s.wheelPrices.front(); }

// CHEAT_MENU up to the offer; whether the coupon flag is set.
bool openOffer(GameplayScene& s) {
  auto& wheel = wheelOf(s);
  // Copied into the scene because firstPrice reads it from there in the menu and in the spin
  // alike.
  s.wheelPrices = wheel.getWheelPrices();
  lockPlay(s);
  // A fade still running from the return to the cannon would bring the music back under the offer.
  if (s.playMachine) s.playMachine->stopMusicFade();
  if (s.music) s.music->setVolume(0);
  const auto* st = gameState();
  const int coupons = st ? cheat::couponsHeld(st->boughtItems.spins) : 0;
  const int price = firstPrice(s);
  bool coupon = false;
  // A held coupon comes before the price, so the coupon text shows even when the spin would cost
  // 0.
  if (coupons > 0) {
    coupon = true;
    wheel.setText(cheat::texts::useCoupon(coupons));
  } else if (price == 0) {
    wheel.setText(cheat::texts::kFreeSpin);
  } else {
    wheel.setText(cheat::texts::spinFor(price));
  }
  wheel.choose();
  return coupon;
}

// One YES of the offer: whether the spin was paid for.
bool payForSpin(GameplayScene& s, bool coupon, const char* couponEvent, const char* coinsEvent) {
  auto* st = gameState();
  // Without a game state both balances are local zeros: a price above 0 is refused and a free spin
  // still goes through.
  double noCoins = 0, noCoupons = 0;
  double& coins = st ? st->coins : noCoins;
  double& coupons = st ? st->boughtItems.spins : noCoupons;
  const int price = firstPrice(s);
  // The flag says what the player was offered, and the count is read again now. A coupon gained
  // after a coin offer was opened is therefore not spent on it.
  const bool usesCoupon = coupon && cheat::couponsHeld(coupons) > 0;
  const auto paid = cheat::pay(coins, coupons, price, usesCoupon);
  if (paid == cheat::Paid::No) return false;
  // Logged after the payment, so the coins in the event are what the player has left.
  log(s, paid == cheat::Paid::Coupon ? couponEvent : coinsEvent);
  playSound(s.purchaseSound);
  if (paid == cheat::Paid::Coins && s.cheatWheel) s.cheatWheel->updateCoins();
  return true;
}

}  // namespace

eng::Task<> cheatMenuState(WeakScene ws) {
  WheelGuard guard{ws};
  bool coupon = false;
  if (auto s = ws.lock()) coupon = openOffer(*s);
  for (;;) {
    // The scene is locked anew each frame and let go at the end of the round, so this wait doesn't
    // keep it alive.
    co_await eng::nextFrame();
    auto s = ws.lock();
    if (!s || !s->cheatWheel || !s->playMachine) co_return;
    const auto p = releasedOnHud(*s);
    if (!p) continue;
    auto& wheel = *s->cheatWheel;
    if (wheel.yesInside(p->x, p->y)) {
      log(*s, cheat::texts::kTryBuySpin);
      if (payForSpin(*s, coupon, cheat::texts::kUseCouponSuccess, cheat::texts::kBuySpinSuccess)) {
        // Must be set before goSpin, or the guard would clear the wheel that the spin needs.
        guard.handedOn = true;
        s->playMachine->goSpin(1);
        co_return;
      }
      log(*s, cheat::texts::kBuySpinFail);
      const int price = firstPrice(*s);
      wheel.setText(cheat::texts::saidCoins(price));
      // The scene is let go while the popup is open. The wheel reference taken above may dangle
      // from here on, so the code below goes through the scene again.
      s.reset();
      co_await notEnoughCoins();
      s = ws.lock();
      if (!s || !s->cheatWheel) co_return;
      s->cheatWheel->setText(cheat::texts::thatsRight(price));
      s->cheatWheel->updateCoins();
    } else if (wheel.noInside(p->x, p->y)) {
      playSound(s->clickSound);
      wheel.clear();
      // Unlocked and with the music back at 0.5 before the machine moves on, since the cannon
      // state needs the button and the queue.
      unlockPlay(*s);
      if (s->music) s->music->setVolume(0.5);
      s->playMachine->go(Play::InCannon);
      co_return;
    }
  }
}

namespace {

// Brings the wheel in and waits for a release while it is ready; with `logTouches` each release
// before then sends "useCheat".
eng::Task<bool> readyWheel(WeakScene ws, int wheelNumber, bool logTouches, const char* text) {
  if (auto s = ws.lock(); s && s->cheatWheel) {
    s->cheatWheel->clear(true);
    s->cheatWheel->setYesNoVisible(false);
    s->cheatWheel->getReadyToSpin(wheelNumber);
    s->cheatWheel->setText(text);
  }
  for (;;) {
    co_await eng::nextFrame();
    auto s = ws.lock();
    if (!s || !s->cheatWheel) co_return false;
    const bool released = releasedOnHud(*s).has_value();
    // On the first spin the wheel starts by itself as soon as it is ready, and releases are merely
    // logged. On a re-spin it waits for a release made while it is ready; an earlier one does
    // nothing.
    if (logTouches) {
      if (released) log(*s, cheat::texts::kUseCheat);
      if (s->cheatWheel->isReady()) break;
    } else if (released && s->cheatWheel->isReady()) {
      break;
    }
  }
  if (auto s = ws.lock(); s && s->cheatWheel) {
    s->cheatWheel->clear(true);
    s->cheatWheel->setYesNoVisible(false);
    s->cheatWheel->spin(wheelNumber);
  }
  co_return true;
}

}  // namespace

// After each spin the player either accepts the cheat or opens a re-spin offer. Both the first
// spin and the paid re-spins go through readyWheel.
eng::Task<> spinState(WeakScene ws, int wheelNumber) {
  WheelGuard guard{ws};
  {
    auto s = ws.lock();
    if (!s || !s->cheatWheel) co_return;
    lockPlay(*s);
  }
  if (!co_await readyWheel(ws, wheelNumber, true, cheat::texts::kWhirl)) co_return;
  // While offerOpen is true just YES and NO react; while it is false just the accept and re-spin
  // areas do. couponRespin remembers whether the open offer named a coupon.
  bool offerOpen = false, couponRespin = false;
  for (;;) {
    co_await eng::nextFrame();
    auto s = ws.lock();
    if (!s || !s->cheatWheel) co_return;
    const auto p = releasedOnHud(*s);
    if (!p) continue;
    auto& wheel = *s->cheatWheel;
    const int price = firstPrice(*s);
    if (offerOpen) {
      if (wheel.yesInside(p->x, p->y)) {
        if (payForSpin(*s, couponRespin, cheat::texts::kUseCouponSuccess, cheat::texts::kBuyRespinSuccess)) {
          offerOpen = false;
          s.reset();
          if (!co_await readyWheel(ws, wheelNumber, false, cheat::texts::kAnotherWhirl)) co_return;
          continue;
        }
        log(*s, cheat::texts::kBuyRespinFail);
        // The offer closes before the popup opens, so afterwards the player can accept the cheat
        // already won or ask for a re-spin again.
        offerOpen = false;
        wheel.setText(cheat::texts::kCantAfford);
        wheel.setYesNoVisible(false);
        s.reset();
        co_await notEnoughCoins();
        s = ws.lock();
        if (!s || !s->cheatWheel) co_return;
        s->cheatWheel->setText(cheat::texts::doThisOrSpin(price));
        s->cheatWheel->updateCoins();
      } else if (wheel.noInside(p->x, p->y)) {
        offerOpen = false;
        wheel.setText(cheat::texts::kGoWithThis);
        wheel.setYesNoVisible(false);
      }
    } else if (wheel.execInside(p->x, p->y) && !wheel.isSpinning()) {
      break;
    } else if (wheel.respinInside(p->x, p->y) && !wheel.isSpinning()) {
      offerOpen = true;
      const auto* st = gameState();
      const int coupons = st ? cheat::couponsHeld(st->boughtItems.spins) : 0;
      couponRespin = coupons > 0;
      wheel.setText(couponRespin ? cheat::texts::useCoupon(coupons) : cheat::texts::spinAgainFor(price));
      wheel.setYesNoVisible(true);
    }
  }
  auto s = ws.lock();
  if (!s || !s->cheatWheel || !s->playMachine) co_return;
  s->cheatWheel->clear();
  const auto cheat = s->cheatWheel->getCheat();
  // Without a cheat, an effects table or an entry for the cheat there is nothing to run, and play
  // goes back to the cannon.
  if (cheat && s->cheatEffects && s->cheatEffects->count(*cheat)) {
    s->playMachine->goCheatRun(*cheat);
    co_return;
  }
  unlockPlay(*s);
  s->playMachine->go(Play::InCannon);
}

eng::Task<> cheatRunState(WeakScene ws, std::string key) {
  // A copy of the table's function, so the scene need not be held while the effect runs. It stays
  // empty when the key has no entry.
  GameplayScene::CheatEffect effect;
  {
    auto s = ws.lock();
    if (!s) co_return;
    if (auto* st = gameState(); st && !st->usedCheats.count(key)) {
      // The first use ever of this cheat: recorded, reported and saved at once.
      st->usedCheats.insert(key);
      if (auto* shell = ShellContext::current(); shell && shell->achievements)
        shell->achievements->ReportAchievementStatus(std::string(cheat::texts::kUsedAllCheats));
      menu::saveGame();
    }
    if (s->cheatEffects) {
      auto it = s->cheatEffects->find(key);
      if (it != s->cheatEffects->end()) effect = it->second;
    }
  }
  if (effect) co_await effect();
  auto s = ws.lock();
  // The effect may have outlived the scene, so it is locked and checked again before play is
  // unlocked.
  if (!s || !s->playMachine) co_return;
  unlockPlay(*s);
  s->playMachine->go(Play::InCannon);
}

}  // namespace game
