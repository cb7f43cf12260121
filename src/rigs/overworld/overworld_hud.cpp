/*
 * Lays out the map's fixed controls on the UI layer and starts two endless loops, one for touches
 * and one for the coin's glint. On each frame the touch loop lets pollTouch() turn the touch into
 * a layer point and update the store sign, then passes a usable release to actOnRelease(), which
 * works the tray itself or names a store to open. The loop then runs that store and stays
 * suspended until it closes. The disabled flag, set by the store run and by disableMenus(), blocks
 * releases in between.
 */
#include "rigs/overworld/overworld_hud.hpp"

#include <cmath>
#include <cstdio>

#include "code/content/content_factories.hpp"
#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "code/elements/navigator.hpp"
#include "code/elements/scene.hpp"
#include "code/kinds/gfx_kinds.hpp"
#include "code/kinds/thread.hpp"
#include "code/res/sprite_decks.hpp"
#include "code/util/random.hpp"
#include "engine/gfx/quad_list_deck.hpp"
#include "engine/input/touch_sensor.hpp"
#include "engine/io/json.hpp"
#include "generated/sprite_indices.hpp"
#include "lua/runtime.hpp"
#include "rigs/overworld/overworld_common.hpp"
#include "rigs/overworld/overworld_transition.hpp"
#include "shell/game_state.hpp"

namespace game {
namespace {

using namespace overworld;
using Hud = eng::Owned<MapHud>;

// The value is floored and passed as a long long, so fmt must hold exactly one lld conversion. The
// width in it is a minimum: with "%04lld", 12.7 gives "0012" and 12345 stays "12345".
std::string formatted(const char* fmt, double n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, fmt, static_cast<long long>(std::floor(n)));
  return buf;
}

// Scale 1 is restored by both the click-up and the no-click callback, so a press that ends without
// a click does not leave the button enlarged.
void pressLook(const std::shared_ptr<Sprite>& b) {
  auto grow = [](Element& e, double, double) {
    if (auto* s = dynamic_cast<Sprite*>(&e)) s->setScl(1.1, 1.1);
  };
  auto shrink = [](Element& e, double, double) {
    if (auto* s = dynamic_cast<Sprite*>(&e)) s->setScl(1, 1);
  };
  b->button->setClickDownCallback(grow);
  b->button->setClickUpCallback(shrink);
  b->button->setNoClickCallback(shrink);
}

double coins() {
  const GameState* s = gameState();
  return s ? s->coins : 0;
}

// Pushes a store scene over the map and waits until it raises an event.
eng::Task<> runStore(Hud h, std::string file, Args args) {
  // As a coroutine this takes its file and arguments by value, because its frame must still own
  // them after a suspension. The tray is folded and the HUD disabled before the store scene goes
  // on top.
  h->click->play();
  h->tray->forceClose(h->ticker.get());
  h->disabled = true;
  h->storeOpen = true;
  Navigator& nav = *ctx().nav;
  auto store = nav.loadScene(file, args);
  nav.pushScene(store);
  // touchLoop() awaits this task, so the HUD polls no touches until the store raises its event.
  co_await store->waitEvent();
  nav.popScene();
  if (nav.runGarbageCollector) nav.runGarbageCollector();
  h->storeOpen = false;
  h->disabled = false;
}

enum class HudAct { None, Store, GetCoins };

// What a release at (x, y) of the UI layer does; the two stores are opened by the caller. While
// the tray is open it is the map's popup: the menu button folds it, a release on it is the
// tray's own, one beside it only closes it.
HudAct actOnRelease(MapHud& h, double x, double y) {
  if (h.tray->holdsMapInput()) {
    if (h.menuInside(x, y)) {
      logEvent("togOWmenu");
      h.tray->toggleShow(h.ticker.get());
    } else if (!h.tray->inside(x, y)) {
      h.tray->forceClose(h.ticker.get());
    }
    return HudAct::None;
  }
  if (h.storeButtonInside(x, y)) {
    // Frames 2 to 11 are the sign's idle look and 12 to 16 its pressed look; a release on the sign
    // goes back to idle.
    h.storeSign->flash->setAnimSpan(2, 11);
    h.storeSign->flash->start();
    logEvent("Opened store from OW", eng::Json{{"coins", coins()}});
    return HudAct::Store;
  }
  if (h.getCoinsButtonInside(x, y)) {
    logEvent("OWgetCoins", eng::Json{{"coins", coins()}});
    return HudAct::GetCoins;
  }
  if (h.menuInside(x, y)) {
    logEvent("togOWmenu");
    h.tray->toggleShow(h.ticker.get());
  } else {
    // A release beside the controls still asks the tray to close, even when it does not hold the
    // map's input.
    h.tray->forceClose(h.ticker.get());
  }
  return HudAct::None;
}

// The store sign's press look; true on a frame whose release the HUD may act on.
bool pollTouch(MapHud& h, eng::Vec2& point) {
  const eng::TouchSensor& touch = *ctx().touch;
  auto scene = h.scene.lock();
  // The tray's hold is the HUD's own: it still closes the tray.
  const bool current = scene && menu::takesTouch(scene, h.tray && h.tray->holdsMapInput() ? h.tray.get() : nullptr);
  point = h.layer->wndToWorld(touch.position().x, touch.position().y);
  // A held finger that has left the sign brings the idle look back. signDone lets this happen
  // once, not on each held frame, and the next press on the sign clears it.
  if (touch.isDown() && !touch.down() && !h.storeSign->inside(point.x, point.y) && !h.signDone) {
    h.signDone = true;
    h.storeSign->flash->setMode(eng::PlayMode::Loop);
    h.storeSign->flash->setAnimSpan(2, 11);
    h.storeSign->flash->start();
  }
  if (touch.down() && h.storeSign->inside(point.x, point.y)) {
    h.signDone = false;
    h.storeSign->flash->setMode(eng::PlayMode::Loop);
    h.storeSign->flash->setAnimSpan(12, 16);
    h.storeSign->flash->start();
  }
  // Only the release is held back by the disabled flag and the current scene; the sign's look
  // above changes regardless.
  return touch.up() && !h.disabled && current;
}

// The list stays empty when there is no callback or no Lua runtime. The Lua function holds its own
// copy of the callback, so it does not need the HUD to stay alive.
Args storeArgs(const MapHud& h) {
  Args args;
  if (h.changeCostume && ctx().lua)
    args.push_back(lua::Value(ctx().lua->makeFunction("changeCostume", [f = h.changeCostume](lua::Args&) {
      f();
      return std::vector<lua::Value>{};
    })));
  return args;
}

Args coinStoreArgs() { return Args{lua::Value(0), lua::Value(0)}; }

eng::Task<> touchLoop(Hud h) {
  for (;;) {
    // The frame wait comes first so that the continue below also yields; otherwise an idle loop
    // would spin without ever returning control.
    co_await eng::nextFrame();
    eng::Vec2 p;
    if (!pollTouch(*h, p)) continue;
    switch (actOnRelease(*h, p.x, p.y)) {
      case HudAct::Store: co_await runStore(h, std::string("scene-menu-store"), storeArgs(*h)); break;
      case HudAct::GetCoins: co_await runStore(h, std::string("scene-menu-store-coins"), coinStoreArgs()); break;
      case HudAct::None: break;
    }
  }
}

eng::Task<> glintLoop(std::weak_ptr<Sprite> weak) {
  for (;;) {
    co_await eng::waitSeconds(Random::instance().randomFloat(2, 5));
    auto c = weak.lock();
    if (!c) co_return;
    c->flash->setMode(eng::PlayMode::Once);
    c->flash->setAnimSpan(1, 6);
    c->flash->start();
    auto anim = c->flash->anim();
    // The strong pointer is dropped before waiting, so a running glint does not keep the coin
    // alive. The next round locks it again and ends the loop if the coin has gone.
    c.reset();
    co_await eng::waitFor(anim);
  }
}

template <class T>
void uiPiece(MapHud& h, const std::shared_ptr<T>& p, double x, double y, int priority) {
  p->decorateAsUIObject();
  p->setLoc(x, y);
  p->setPriority(priority);
  p->setLayer(h.layer);
  h.insertChild(p);
}

}  // namespace

std::string coinText(double n) { return formatted("%04lld", n); }
std::string scoreText(double n) { return formatted("%05lld", n); }

void MapHud::updateCoins(double n) { coinCount->setText(coinText(n)); }
// The qualifier is needed because the member scoreText hides the free function of the same name.
void MapHud::updateScore(double n) { scoreText->setText(game::scoreText(n)); }
// Folding comes with disabling only; enabling again leaves the tray as it is.
void MapHud::disableMenus(bool on) {
  if (on && tray) tray->forceClose(ticker.get());
  disabled = on;
}
bool MapHud::menuInside(double x, double y) const { return menuButton->inside(x, y); }
bool MapHud::storeButtonInside(double x, double y) const { return storeSign->inside(x, y); }
bool MapHud::getCoinsButtonInside(double x, double y) const { return getCoinsButton->inside(x, y); }
bool MapHud::triggerBoards() const { return tray && tray->triggerBoards(); }
void MapHud::resetBoardTrigger() {
  if (tray) tray->resetBoardTrigger();
}
bool MapHud::isGCActive() const { return tray && tray->GCActive(); }
// A HUD without a tray counts as one whose menu is hidden.
bool MapHud::isMenuHidden() const { return !tray || tray->isHidden(); }

std::shared_ptr<MapHud> loadMapHud(Environment& env, const MapHudDef& def) {
  auto h = env.add(Element::make<MapHud>());
  h->layer = def.layer;
  h->scene = def.scene;
  h->ticker = def.ticker;
  h->changeCostume = def.changeCostume;
  MenuOverworldTrayDef tray;
  tray.layer = def.layer;
  tray.x = -345;
  tray.y = 280;
  // The tray's callback holds the iris weakly and does nothing once it is gone. Without a
  // transition, the callback is not set.
  if (def.transition)
    tray.screenFade = [iris = std::weak_ptr<Iris>(def.transition)] {
      if (auto i = iris.lock()) i->screenFade();
    };
  tray.mapScene = def.scene;
  h->tray = loadMenuOverworldTray(env, tray);

  h->menuButton = makeSpriteButton(env);
  h->menuButton->setDeck(spriteDeck("overworld"));
  h->menuButton->setIndex(SD_OVERWORLD_BUTTON_MENU);
  uiPiece(*h, h->menuButton, -412, 285, 101);
  pressLook(h->menuButton);
  h->getCoinsButton = makeSpriteButton(env);
  h->getCoinsButton->setDeck(spriteDeck("overworld"));
  h->getCoinsButton->setIndex(SD_OVERWORLD_BUTTON_GET_COINS);
  uiPiece(*h, h->getCoinsButton, 168, 279, 1);
  pressLook(h->getCoinsButton);
  h->coin = flipbookSprite(env, {{55, 61}}, kWorldMapFlipbook, nullptr);
  uiPiece(*h, h->coin, 287, 278, 103);
  h->coin->flash->setSpeed(2);
  h->coin->flash->setMode(eng::PlayMode::Once);
  // Frame 6 is the last of the glint's span, so the coin starts in the same look it rests in after
  // a glint.
  h->coin->flash->setAnimFrame(6);
  h->coinPlate = deckSprite(env, "overworld", SD_OVERWORLD_BUTTON_COINS, nullptr);
  uiPiece(*h, h->coinPlate, 369, 272, 102);
  h->coinCount = textBox(env, "screebie26", 500, 107, nullptr, 103, true);
  uiPiece(*h, h->coinCount, 379, 288, 103);
  {
    const auto at = h->coinCount->getLoc();
    // The qualified call uses Prop's own setLoc, not an override, to shift the text by (2, -26)
    // from where uiPiece() left it.
    h->coinCount->eng::Prop::setLoc(at.x + 2, at.y - 26);
  }
  h->updateCoins(coins());
  h->storeSign = makeSpriteButtonWithAnim(env);
  {
    auto decks = h->storeSign->flash->loadFlashFlipbookAnim(kStoreSignFlipbook, 1, 17);
    if (!decks.empty()) h->storeSign->setDeck(decks.front());
  }
  uiPiece(*h, h->storeSign, -350, -220, 102);
  h->storeSign->flash->setMode(eng::PlayMode::Loop);
  h->storeSign->flash->setAnimSpan(2, 11);
  h->storeSign->flash->start();
  h->scorePlate = deckSprite(env, "overworld", SD_OVERWORLD_BUTTON_HISCORE, nullptr);
  uiPiece(*h, h->scorePlate, -349, -277, 1);
  h->scoreText = textBox(env, "screebie26", 500, 87, nullptr, 3, true);
  h->scoreText->setTextSize(60);
  h->scoreText->setText("00000");
  uiPiece(*h, h->scoreText, -349, -277, 3);
  {
    const auto at = h->scoreText->getLoc();
    h->scoreText->eng::Prop::setLoc(at.x + 34, at.y - 18);
  }
  h->scorePlate->setVisible(false);
  h->scoreText->setVisible(false);
  h->click = loadedSound(env, "resources/sound/Button_Click_1.wav");

  // The loops start last, because touchLoop() uses the buttons, the sign and the click sound
  // without null checks.
  auto thread = makeThread(env);
  thread->run(eng::boundTo(h, touchLoop(std::weak_ptr<MapHud>(h))));
  auto glint = makeThread(env);
  glint->run(glintLoop(h->coin));
  return h;
}

}  // namespace game
