/*
 * Builds the map wolf from layered sprites and runs it as a state machine. Calls such as move,
 * beginLevel and intermission only switch state; the coroutine of the entered state then sets
 * frames, motion and sound. Flying in and moving hand over to idle when done, while the hungry and
 * intermission bodies end without choosing a next state, so the wolf holds its pose until another
 * call. A separate thread blinks the eyes, starting a blink only in the idle state. Body and
 * costume overlay are animated side by side, the overlay's spans being looked up by name for the
 * worn costume.
 */
#include "rigs/overworld/overworld_wolf.hpp"

#include <cmath>

#include "code/elements/environment.hpp"
#include "code/elements/registry.hpp"
#include "code/kinds/gfx_kinds.hpp"
#include "code/kinds/thread.hpp"
#include "code/util/random.hpp"
#include "engine/gfx/quad_list_deck.hpp"
#include "rigs/overworld/overworld_common.hpp"
#include "shell/constants/game_constants.hpp"
#include "shell/costumes/wolf_costumes.hpp"
#include "shell/game_state.hpp"

namespace game {
namespace {

using namespace overworld;
using eng::Ease;
using Wolf = eng::Owned<MapWolf>;

constexpr int kBlinkSprite = 68;  // the shadow of the `overworld` deck

void showOverlay(MapWolf& w, bool on) { w.overlay->setVisible(on && !w.plain()); }

void playOnce(Sprite& s, int a, int b, double speed = 1) {
  s.flash->stop();
  s.flash->setMode(eng::PlayMode::Once);
  s.flash->setSpeed(speed);
  s.flash->setAnimSpan(a, b);
  s.flash->start();
}

// Leaves the speed as it was, unlike playOnce, which sets it back to 1 unless told otherwise.
void loop(Sprite& s, int a, int b) {
  s.flash->stop();
  s.flash->setMode(eng::PlayMode::Loop);
  s.flash->setAnimSpan(a, b);
  s.flash->start();
}

// Frames count from 1. A number outside the overlay's range is ignored and the current frame
// stays.
void overlayFrame(MapWolf& w, int frame) {
  if (frame >= 1 && frame <= w.overlay->flash->getTotalFrames()) w.overlay->flash->setAnimFrame(frame);
}

eng::Task<> idleBody(Wolf w) {
  // Counts the standing rounds before a lick: with 2 the wolf stands twice, licks once and draws a
  // new count.
  int n = static_cast<int>(Random::instance().randomInt(2, 10));
  // Idle can follow an interrupted move, so this undoes a piece left raised, turned or mirrored.
  for (auto& p : {w->body, w->overlay}) {
    p->setLoc(0, MapWolf::kRestY);
    p->setScl(1, 1);
    p->setRot(0);
    p->flash->setMode(eng::PlayMode::Once);
  }
  showOverlay(*w, true);
  w->shadow->setScl(1, 1);
  for (;;) {
    w->body->flash->stop();
    w->overlay->flash->stop();
    const bool lick = n <= 0;
    if (lick)
      n = static_cast<int>(Random::instance().randomInt(2, 10));
    else
      --n;
    w->body->flash->setSpeed(1);
    w->body->flash->setAnimSpan(lick ? 25 : 16, lick ? 33 : 24);
    w->overlay->flash->setSpeed(1);
    w->overlaySpan(lick ? "licking" : "standing");
    w->overlay->flash->start();
    w->body->flash->start();
    // Only the body is awaited; the overlay restarts with it every round, which keeps the two in
    // step.
    co_await eng::waitFor(w->body->flash->anim());
  }
}

eng::Task<> flyInBody(Wolf w) {
  w->shadow->setScl(1, 1);
  w->shadow->setVisible(true);
  for (auto& p : {w->body, w->overlay}) {
    // Starts 400 right of and 1000 above the resting place; the relative move by -400, -1000 then
    // ends exactly at (0, kRestY).
    p->setLoc(400, MapWolf::kRestY + 1000);
    p->setScl(1, 1);
  }
  w->body->setVisible(true);
  showOverlay(*w, true);
  const auto& costumes = wolfCostumes();
  const int flyIn = costumes.getFlyInFrame(w->costume());
  w->body->flash->setAnimFrame(47);
  // Two frames before the landing frame, just as the body's 47 is two before its 49.
  overlayFrame(*w, flyIn - 2);
  // Not awaited: it has the same length and easing as the body's move below, so both arrive
  // together.
  moveLoc(w->overlay, -400, -1000, 0.5, Ease::SoftEaseOut);
  co_await eng::waitFor(moveLoc(w->body, -400, -1000, 0.5, Ease::SoftEaseOut));
  w->body->flash->setAnimFrame(49);
  overlayFrame(*w, flyIn);
  w->landSound->play();
  co_await eng::waitSeconds(0.5);
  w->bounceSound->play();
  // The landing runs two frames past the body's last one, which stays on screen.
  playOnce(*w->body, 49, 57, 3);
  w->overlay->flash->setSpeed(3);
  w->overlay->flash->setMode(eng::PlayMode::Once);
  w->overlaySpan("flyIn");
  w->overlay->flash->start();
  co_await eng::waitFor(w->body->flash->anim());
  w->body->flash->setSpeed(1);
  w->overlay->flash->setSpeed(1);
  w->machine->goTo(w->idleState);
}

eng::Task<> moveBody(Wolf w, double x1, double y1, int type) {
  // The blink thread checks the state only when a blink starts, so one already under way has to be
  // hidden here.
  w->blink->setVisible(false);
  w->costumeBlink->setVisible(false);
  const auto from = w->getLoc();
  const double x0 = from.x, y0 = from.y;
  const double dx = x1 - x0, dy = y1 - y0;
  // The longer axis picks the view: dx 100 with dy -40 walks sideways, unmirrored because the
  // target is to the right. Equal distances count as vertical.
  if (std::abs(dx) > std::abs(dy)) {
    w->setFacing(x1 <= x0, true);
    w->shadow->setScl(1.5, 1);
    loop(*w->body, 6, 10);
    w->overlay->flash->setMode(eng::PlayMode::Loop);
    w->overlaySpan("walking");
    w->overlay->flash->start();
  } else {
    w->setFacing(false, false);
    w->shadow->setScl(1, 1);
    if (y1 > y0)
      loop(*w->body, 11, 15);
    else
      loop(*w->body, 1, 5);
  }
  w->isMoving = true;
  const double d = std::hypot(dx, dy);
  const double mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
  switch (type) {
    case OVERWORLD_MOVE_TYPE_JUMP:
    case OVERWORLD_MOVE_TYPE_FLIP: {
      const bool flip = type == OVERWORLD_MOVE_TYPE_FLIP;
      w->voice->play(flip ? w->flipSound : w->hopSound);
      // Clockwise (a negative turn) when travelling right or straight up or down.
      const double turn = x0 <= x1 ? -360 : 360;
      // The group glides in a straight line through the midpoint while body and overlay rise and
      // fall inside it; the shadow is not lifted and so stays on the ground. From (0, 0) to (200,
      // 0) the group is at x 100 after 0.25 seconds, with the body at its peak of 72 + 80 = 152.
      for (auto& p : {w->body, w->overlay}) moveLoc(p, 0, 80, 0.25, Ease::SoftEaseIn);
      if (flip)
        for (auto& p : {w->body, w->overlay}) moveRot(p, turn, 0.25, Ease::Linear);
      co_await eng::waitFor(seekLoc(w.lock(), mx, my, 0.25, Ease::Linear));
      for (auto& p : {w->body, w->overlay}) moveLoc(p, 0, -80, 0.25, Ease::SoftEaseOut);
      // A second full turn, so a flip makes two in all and ends upright.
      if (flip)
        for (auto& p : {w->body, w->overlay}) moveRot(p, turn, 0.25, Ease::SoftEaseIn);
      co_await eng::waitFor(seekLoc(w.lock(), x1, y1, 0.25, Ease::Linear));
      break;
    }
    case OVERWORLD_MOVE_TYPE_FLOAT: {
      w->body->flash->setSpeed(0.1);
      w->overlay->flash->setSpeed(0.1);
      // The same arc as a jump but twice as high and three times as slow. The rise takes 0.7
      // seconds of the 0.75 second half, so it is over before the descent starts.
      for (auto& p : {w->body, w->overlay}) moveLoc(p, 0, 160, 0.7, Ease::SoftEaseIn);
      co_await eng::waitFor(seekLoc(w.lock(), mx, my, 0.75, Ease::Linear));
      for (auto& p : {w->body, w->overlay}) moveLoc(p, 0, -160, 0.75, Ease::SoftEaseOut);
      co_await eng::waitFor(seekLoc(w.lock(), x1, y1, 0.75, Ease::Linear));
      w->body->flash->setSpeed(1);
      w->overlay->flash->setSpeed(1);
      break;
    }
    case OVERWORLD_MOVE_TYPE_WARP: {
      w->body->setVisible(false);
      w->shadow->setVisible(false);
      w->overlay->setVisible(false);
      // The hidden wolf still travels for a second, so getCameraTargetLoc, which reads the body's
      // place, glides along instead of jumping.
      co_await eng::waitFor(seekLoc(w.lock(), x1, y1, 1, Ease::Linear));
      w->body->setVisible(true);
      w->shadow->setVisible(true);
      showOverlay(*w, true);
      break;
    }
    default: {
      w->walkSound->setLooping(true);
      w->voice->play(w->walkSound);
      w->body->flash->setSpeed(2);
      w->overlay->flash->setSpeed(2);
      // At 512 units a second, 256 units take half a second. A move to the present place skips the
      // wait.
      if (d > 0) co_await eng::waitFor(seekLoc(w.lock(), x1, y1, d / MapWolf::kWalkSpeed, Ease::Linear));
      w->setLoc(x1, y1);
      // The walk sound loops, so it has to be stopped by hand.
      w->voice->stop();
      w->body->flash->setSpeed(1);
      w->overlay->flash->setSpeed(1);
      break;
    }
  }
  w->isMoving = false;
  w->machine->goTo(w->idleState);
  co_return;
}

eng::Task<> hungryBody(Wolf w) {
  playOnce(*w->body, 34, 44, 3);
  w->overlay->flash->setMode(eng::PlayMode::Once);
  w->overlay->flash->setSpeed(3);
  w->overlaySpan("hungry");
  w->overlay->flash->start();
  w->hungrySound->play();
  co_await eng::waitFor(w->body->flash->anim());
  co_await eng::waitSeconds(0.25);
}

eng::Task<> intermissionBody(Wolf w) {
  w->blink->setVisible(false);
  w->costumeBlink->setVisible(false);
  playOnce(*w->body, 16, 24);
  w->overlay->flash->setMode(eng::PlayMode::Once);
  w->overlaySpan("standing");
  showOverlay(*w, true);
  w->overlay->flash->start();
  // The standing animation plays once and holds until 2.5 seconds are up; the taunt frame then
  // stays for at least 3.5 more.
  co_await eng::waitSeconds(2.5);
  w->body->flash->setAnimFrame(45);
  overlayFrame(*w, wolfCostumes().getOverworldTaunt(w->costume()));
  co_await eng::waitSeconds(3.5);
  w->body->flash->setSpeed(1);
}

// Holds only a weak pointer while waiting, so the thread does not keep the wolf alive and ends
// once it is gone. A wait that runs out in another state is simply followed by a new one.
eng::Task<> blinkLoop(std::weak_ptr<MapWolf> weak) {
  for (;;) {
    co_await eng::waitSeconds(Random::instance().randomFloat(3, 6));
    auto w = weak.lock();
    if (!w) co_return;
    if (w->machine->getState() != w->idleState) continue;
    w->blink->setVisible(true);
    w->costumeBlink->setVisible(!w->plain());
    for (auto& b : {w->blink, w->costumeBlink}) {
      b->flash->setMode(eng::PlayMode::Reverse);
      b->flash->setSpeed(3);
    }
    w->costumeBlink->flash->start();
    w->blink->flash->start();
    auto anim = w->blink->flash->anim();
    // Dropped before the wait for the same reason; the animation was fetched beforehand because
    // the wolf may be gone by the end of it.
    w.reset();
    co_await eng::waitFor(anim);
    if (auto again = weak.lock()) {
      again->blink->setVisible(false);
      again->costumeBlink->setVisible(false);
    }
  }
}

}  // namespace

// Without a game state the wolf counts as plain and shows no overlay.
std::string MapWolf::costume() const {
  const GameState* s = gameState();
  return s ? s->costume : std::string("normal");
}

// Sets the span without starting it, so callers start playback themselves. A span whose first
// frame is out of range leaves the former one in place.
void MapWolf::overlaySpan(const std::string& name) {
  const FrameSpan span = wolfCostumes().getOverworldFrames(costume(), name);
  if (span.first >= 1 && span.first <= overlay->flash->getTotalFrames())
    overlay->flash->setAnimSpan(span.first, span.last);
}

// Mirrors by a negative x scale. Without overlayToo the overlay keeps the scale it had.
void MapWolf::setFacing(bool mirrored, bool overlayToo) {
  body->setScl(mirrored ? -1 : 1, 1);
  if (overlayToo) overlay->setScl(mirrored ? -1 : 1, 1);
}

void MapWolf::newWorld() { machine->goTo(flyInState); }
void MapWolf::idle() {
  // Entering idle again would restart the animation and redraw the lick count, so a wolf already
  // idle is left alone.
  if (machine->getState() != idleState) machine->goTo(idleState);
}
void MapWolf::move(double x, double y, std::optional<int> moveType) {
  // Set here, not in the state, so a reader one frame later already sees the move.
  isMoving = true;
  machine->goTo(moveState, x, y, moveType.value_or(OVERWORLD_MOVE_TYPE_WALK));
}
void MapWolf::beginLevel() { machine->goTo(hungryState); }
void MapWolf::intermission() { machine->goTo(intermissionState); }
bool MapWolf::inside(double x, double y) const { return body->inside(x, y); }

eng::Vec2 MapWolf::getCameraTargetLoc(double dy) const {
  auto p = body->getWorldLoc();
  return {p.x, p.y + dy};
}

// The overlay is shown only if the body is, so a wolf hidden before its fly-in stays hidden. An
// idle wolf takes up the new costume's standing or licking frames at its next round, when the span
// is looked up again.
void MapWolf::changeCostume() {
  overlay->setVisible(!plain() && body->isVisible().value_or(false));
  const FrameSpan span = wolfCostumes().getOverworldFrames(costume(), "blinking");
  if (span.first >= 1 && span.first <= costumeBlink->flash->getTotalFrames())
    costumeBlink->flash->setAnimSpan(span.first, span.last);
}

std::shared_ptr<MapWolf> loadMapWolf(Environment& env, const MapWolfDef& def) {
  auto w = env.add(Element::make<MapWolf>());
  const auto& layer = def.layer;
  // The states number frames through these segments joined end to end: 33, 11 and 11 frames, 55 in
  // all. Frame 34, the first hungry one, is thus 62 in the book, and landing frame 49 is 203.
  // Changing a segment shifts the numbers after it.
  w->body = flipbookSprite(env, {{18, 50}, {62, 72}, {199, 209}}, kWorldMapFlipbook, layer, 100);
  w->overlay = makeSpriteWithAnim(env);
  {
    auto segments = wolfCostumes().overworldFrames;
    auto decks = w->overlay->flash->loadFlashFlipbookAnim(segments);
    if (!decks.empty()) w->overlay->setDeck(decks.front());
    w->overlay->setPriority(100);
    w->overlay->setLayer(layer);
  }
  w->shadow = deckSprite(env, "overworld", kBlinkSprite, layer, 99);
  w->blink = flipbookSprite(env, {{51, 53}}, kWorldMapFlipbook, layer, 101);
  w->costumeBlink = makeSpriteWithAnim(env);
  {
    auto segments = wolfCostumes().overworldFrames;
    auto decks = w->costumeBlink->flash->loadFlashFlipbookAnim(segments);
    if (!decks.empty()) w->costumeBlink->setDeck(decks.front());
    w->costumeBlink->setPriority(102);
    w->costumeBlink->setLayer(layer);
  }
  for (auto& p : {w->body, w->overlay, w->shadow, w->blink, w->costumeBlink}) {
    p->setLoc(0, MapWolf::kRestY);
    w->insertChild(p);
  }
  w->blink->setVisible(false);
  w->costumeBlink->setVisible(false);
  // Needs body, overlay and costumeBlink in place, since it reads or sets all three.
  w->changeCostume();
  w->walkSound = loadedSound(env, "resources/sound/Wolf_Walk_1b.L.wav", 0.25, true);
  w->hopSound = loadedSound(env, "resources/sound/Wolf_Hop_1.L.wav", 0.25);
  w->flipSound = loadedSound(env, "resources/sound/Wolf_Flip_1.L.wav", 0.25);
  w->hungrySound = loadedSound(env, "resources/sound/Schwing_1.L.wav", 0.25);
  w->landSound = loadedSound(env, "resources/sound/Wolf_Land_1.wav", 0.5);
  w->bounceSound = loadedSound(env, "resources/sound/Rubber_1.wav", 0.5);
  w->voice = makeSoundVoice(env);

  w->machine = makeStateMachine(env);
  std::weak_ptr<MapWolf> weak = w;
  w->flyInState = overworld::stateOf(*w->machine, weak, &flyInBody);
  w->idleState = overworld::stateOf(*w->machine, weak, &idleBody);
  w->moveState = w->machine->newState<double, double, int>();
  // The script captures the wolf weakly, as the wolf owns the machine that holds it.
  w->moveState->script([weak](double x, double y, int moveType) -> eng::Task<> {
    return eng::boundTo(weak, moveBody(weak, x, y, moveType));
  });
  w->hungryState = overworld::stateOf(*w->machine, weak, &hungryBody);
  w->intermissionState = overworld::stateOf(*w->machine, weak, &intermissionBody);

  auto blinker = makeThread(env);
  blinker->run(blinkLoop(weak));

  // A wolf that flies in enters no state until newWorld, which also keeps the blink thread from
  // showing anything over the hidden body.
  if (def.flyIn) {
    w->body->setVisible(false);
    w->shadow->setVisible(false);
    w->overlay->setVisible(false);
  } else {
    w->machine->goTo(w->idleState);
  }
  return w;
}

namespace {
const bool registered = [] {
  Registry::instance().addRig("overworld-wolf", [](Environment& env, const Args& a) -> Results {
    MapWolfDef def;
    def.layer = layerArg(a, 0);
    // The second argument may be left out, and the wolf then starts idle.
    def.flyIn = a.size() > 1 && a[1].truthy();
    return handed("MapWolf", loadMapWolf(env, def));
  });
  return true;
}();
}  // namespace

}  // namespace game
