/*
 * Plays the map pigs' two films: a taunt in front of a mansion, and a flight from a fallen mansion
 * to the next one or out of view. taunt() and flee() only hand their arguments to the state
 * machine, whose scripts start the coroutine for the pig's kind. Moves of the group carry the pig
 * across the map together with its shadow, while moves of the inner sprites make the hops and
 * tumbles. Waited moves set the pace; those not waited for run beside them, so their durations
 * have to be changed together.
 */
#include "rigs/overworld/overworld_pigs.hpp"

#include "code/elements/environment.hpp"
#include "rigs/overworld/overworld_common.hpp"

namespace game {
namespace {

using namespace overworld;
using eng::Ease;
using Pig = eng::Owned<MapPig>;

struct PigRow {
  const char* rig;
  int run, jeer, hidden2, goIn, stand, tumble, landing;  // first file frame of each segment
  int priority;
  double speed;
};
// The file frames of each pig's eight segments (run, unused, jeer, unused, going in, stand,
// tumble, landing).
constexpr std::array<PigRow, 3> kPigs = {{
    {"overworld-strawpig", 103, 154, 130, 139, 152, 163, 169, 16, 2},
    {"overworld-stickpig", 108, 157, 133, 142, 150, 165, 174, 17, 1.9},
    {"overworld-brickpig", 113, 160, 136, 145, 148, 167, 179, 15, 1.8},
}};

// Positions count from 1 through the eight joined segments, not in file frames: run 1 to 5, jeer 9
// to 11, going in 15 to 17, stand 18 to 19, tumble 20 to 21, landing 22 to 26. For the straw pig,
// position 9 is file frame 154.
void span(Sprite& s, int a, int b, bool start = true) {
  s.flash->setAnimSpan(a, b);
  if (start) s.flash->start();
}
void frame(Sprite& s, int k) { s.flash->setAnimFrame(k); }
void showPig(MapPig& p, bool on) {
  p.pig->setVisible(on);
  p.shadow->setVisible(on);
}

// The pig goes in at the door: it shrinks and fades while the span plays once.
std::shared_ptr<eng::AttrTween> goIn(MapPig& p, double rise) {
  p.pig->flash->setMode(eng::PlayMode::Once);
  span(*p.pig, 15, 17, false);
  // The scale change is relative, so a pig at scale 1 shrinks to 0.5. It runs beside the fade and
  // the returned move, and the three take the same 0.1 s.
  moveScl(p.pig, -0.5, -0.5, 0.1);
  seekColor(p.pig, 0, 0, 0, 0, 0.1, Ease::Linear);
  p.pig->flash->start();
  return moveLoc(p.pig, 0, rise, 0.1);
}

// The straw pig starts left of the mansion and the others start right, and each walks 128 back to
// the middle. For a mansion at (300, 200) the straw pig starts at (172, 168), walks to (300, 168)
// and goes in up to (300, 248).
eng::Task<> tauntFilm(Pig p, double x, double y) {
  const bool straw = p->kind == PigKind::Straw;
  p->setLoc(straw ? x - 128 : x + 128, y - 32);
  p->pig->setScl(1, 1);
  showPig(*p, true);
  frame(*p->pig, 18);
  co_await eng::waitSeconds(straw ? 1 : 6.05);
  span(*p->pig, 9, 11);
  if (straw) p->jeerSound->play();
  co_await eng::waitSeconds(straw ? 1.5 : 1.7);
  span(*p->pig, 1, 5);
  p->walkSound->play();
  // Mirrored for the walk to the right; the other pigs walk left and need no flip.
  if (straw) p->pig->setScl(-1, 1);
  co_await eng::waitFor(moveLoc(p.lock(), straw ? 128 : -128, 0, 0.2));
  if (straw) p->pig->setScl(1, 1);
  p->walkSound->stop();
  // The rise is 0 because the group itself moves up by 80 on the next line, taking the shadow with
  // it.
  goIn(*p, 0);
  co_await eng::waitFor(moveLoc(p.lock(), 0, 80, 0.1));
  showPig(*p, false);
}

// The camera's jump to a point of the flight, or the same time without one.
eng::Task<> cameraTo(Pig p, bool follow, double x, double y, double time) {
  if (follow && p->camera)
    co_await eng::waitFor(seekLoc(p->camera, x, y, time, Ease::Linear));
  else
    co_await eng::waitSeconds(time);
}

eng::Task<> fadeOut(Pig p, double time) {
  p->pig->flash->stop();
  co_await eng::waitFor(std::shared_ptr<const eng::Waitable>(p->walkSound->seekVolume(0, time)));
  p->walkSound->stop();
  // Restores the volume that loadMapPig() gave the sound; left at 0, the next walk would be
  // silent.
  p->walkSound->setVolume(0.25);
}

// A hop of 32 up and down, then the run itself. The walk sound is still playing at the end, so the
// caller has to stop it or fade it out.
eng::Task<> runOff(Pig p, double dx, double dy, double time) {
  p->pig->setScl(-1, 1);
  span(*p->pig, 1, 5);
  p->walkSound->play();
  emitEffect(*p->env, "pigdust", p->getLoc().x, p->getLoc().y);
  co_await eng::waitFor(moveLoc(p->pig, 0, 32, 0.125, Ease::EaseIn));
  co_await eng::waitFor(moveLoc(p->pig, 0, -32, 0.125, Ease::EaseOut));
  co_await eng::waitFor(moveLoc(p.lock(), dx, dy, time));
}

eng::Task<> brickFlight(Pig p, double fx, double fy, std::optional<eng::Vec2> to, bool follow) {
  co_await cameraTo(p, follow, fx, fy + 64, 0.12);
  p->setLoc(fx + 156, fy + 16);
  frame(*p->pig, 20);
  p->pig->setRot(-90);
  p->pig->setScl(1, 1);
  co_await eng::waitSeconds(1.5);
  showPig(*p, true);
  moveRot(p->pig, -10, 0.25);
  co_await eng::waitFor(moveLoc(p.lock(), 120, 0, 0.5, Ease::SharpEaseIn));
  span(*p->pig, 22, 26);
  p->landSound->play();
  p->pig->setRot(-10);
  // Brings the tilt of -10 set just above back to 0, so the pig ends its landing upright.
  moveRot(p->pig, 10, 0.1, Ease::EaseOut);
  co_await eng::waitSeconds(2.25);
  p->pig->setRot(0);
  frame(*p->pig, 18);
  co_await eng::waitSeconds(0.75);
  span(*p->pig, 9, 11);
  co_await eng::waitSeconds(0.5);
  co_await runOff(p, 550, 0, 0.65);
  co_await eng::waitSeconds(0.2);
  showPig(*p, false);
  if (to) {
    co_await cameraTo(p, follow, to->x, to->y + 64, 0.2);
    // The start lies exactly one run of 518 left of the target, so the pig is hidden when it
    // reaches the target's x.
    p->setLoc(to->x - 518, to->y - 16);
    co_await eng::waitSeconds(0.1);
    showPig(*p, true);
    co_await eng::waitFor(moveLoc(p.lock(), 518, 0, 0.8));
    p->pig->flash->stop();
    p->walkSound->stop();
    showPig(*p, false);
  } else {
    co_await fadeOut(p, 1.13);
  }
}

// The stick and straw pigs' walk in at the next mansion and their going in.
eng::Task<> arriveAndGoIn(Pig p, double runIn, double runTime, bool straw) {
  // The run in and the start set by the caller must add up to the target's x. Straw starts at -550
  // and runs 550; stick starts at -534, runs 414 to -120, stops to jeer and walks the last 120
  // below.
  showPig(*p, true);
  co_await eng::waitFor(moveLoc(p.lock(), runIn, 0, runTime));
  p->walkSound->stop();
  p->pig->setScl(1, 1);
  frame(*p->pig, 18);
  co_await eng::waitSeconds(0.5);
  span(*p->pig, 9, 11);
  if (straw) {
    p->jeerSound->play();
    co_await eng::waitSeconds(1.3);
  } else {
    co_await eng::waitSeconds(1.5);
    p->pig->setScl(-1, 1);
    span(*p->pig, 1, 5);
    p->walkSound->play();
    co_await eng::waitFor(moveLoc(p.lock(), 120, 0, 0.1));
    p->walkSound->stop();
    p->pig->setScl(1, 1);
  }
  goIn(*p, 8);
  // Waits for the going-in frames rather than the short moves, so the pig is not hidden before
  // they have played.
  co_await eng::waitFor(p->pig->flash->anim());
  showPig(*p, false);
}

eng::Task<> stickFlight(Pig p, double fx, double fy, std::optional<eng::Vec2> to, bool follow) {
  co_await cameraTo(p, follow, fx, fy + 64, 0.11);
  p->setLoc(fx + 160, fy - 32);
  // From scale 0 the relative change of (-1, 1) below ends at full size, mirrored to face right.
  p->pig->setScl(0, 0);
  p->pig->setRot(360);
  co_await eng::waitSeconds(1.25);
  p->pig->setVisible(true);
  frame(*p->pig, 20);
  moveScl(p->pig, -1, 1, 0.6);
  // The turn lasts 1 s, as long as the rise and the fall of 0.5 s each. It ends at 360 - 510 =
  // -150, and the landing then sets its own angle.
  moveRot(p->pig, -510, 1);
  co_await eng::waitFor(moveLoc(p->pig, 0, 160, 0.5, Ease::SoftEaseIn));
  p->shadow->setVisible(true);
  co_await eng::waitFor(moveLoc(p->pig, 0, -160, 0.5, Ease::SoftEaseOut));
  emitEffect(*p->env, "pigdust", p->getLoc().x, p->getLoc().y);
  // Pig and shadow slide by the same 50 inside the group, which keeps the shadow under the pig.
  moveLoc(p->pig, 50, 0, 0.25, Ease::SoftEaseOut);
  moveLoc(p->shadow, 50, 0, 0.25, Ease::SoftEaseOut);
  span(*p->pig, 22, 26);
  p->landSound->play();
  p->pig->setRot(30);
  co_await eng::waitFor(moveRot(p->pig, -30, 0.25, Ease::SoftEaseOut));
  emitEffect(*p->env, "pigdust", p->getLoc().x, p->getLoc().y);
  p->landSound->play();
  co_await eng::waitSeconds(1.25);
  // Half a turn back to 0, not waited for, so it plays during the first half of the hop in
  // runOff().
  p->pig->setRot(-180);
  moveRot(p->pig, 180, 0.125);
  co_await runOff(p, 550, 32, 0.45);
  // Undoes the slide of 50 while the pig is hidden, so that the group's position fits the pig
  // again on arrival.
  p->pig->setLoc(0, 80);
  p->shadow->setLoc(0, 80);
  showPig(*p, false);
  if (to) {
    co_await cameraTo(p, follow, to->x, to->y + 64, 0.2);
    p->setLoc(to->x - 534, to->y);
    co_await eng::waitSeconds(0.1);
    co_await arriveAndGoIn(p, 414, 0.5, false);
  } else {
    co_await fadeOut(p, 1.14);
  }
}

eng::Task<> strawFlight(Pig p, double fx, double fy, std::optional<eng::Vec2> to, bool follow) {
  co_await cameraTo(p, follow, fx, fy + 100, 0.1);
  p->setLoc(fx + 128, fy + 8);
  p->pig->setScl(0, 0);
  p->pig->setRot(0);
  co_await eng::waitSeconds(1.5);
  p->pig->setVisible(true);
  p->drift->setVisible(true);
  seekScl(p->drift, -1, 1, 0.75, Ease::Linear);
  // Sinks from 260 to 50 in 1.5 s. The flight and the wait after landing take 0.25 + 0.25 + 1.25 =
  // 1.75 s, so the move is over before the sprite is hidden.
  moveLoc(p->drift, 0, -210, 1.5, Ease::SoftEaseOut);
  frame(*p->pig, 20);
  moveScl(p->pig, -1, 1, 0.5);
  moveRot(p->pig, -360, 0.5);
  // Up and down take 0.25 s each, together the 0.5 s of the growth and the full turn started
  // above.
  co_await eng::waitFor(moveLoc(p->pig, 0, 240, 0.25, Ease::SoftEaseIn));
  p->shadow->setVisible(true);
  co_await eng::waitFor(moveLoc(p->pig, 0, -240, 0.25, Ease::SoftEaseOut));
  emitEffect(*p->env, "pigdust", p->getLoc().x, p->getLoc().y);
  span(*p->pig, 22, 26);
  p->landSound->play();
  co_await eng::waitSeconds(1.25);
  p->drift->setVisible(false);
  p->pig->setRot(-180);
  moveRot(p->pig, 180, 0.125);
  co_await runOff(p, 550, 0, 0.5);
  co_await eng::waitSeconds(0.2);
  showPig(*p, false);
  if (to) {
    co_await cameraTo(p, follow, to->x, to->y + 100, 0.2);
    p->setLoc(to->x - 550, to->y + 8);
    co_await eng::waitSeconds(0.1);
    co_await arriveAndGoIn(p, 550, 0.75, true);
  } else {
    co_await fadeOut(p, 1.15);
  }
}

}  // namespace

void MapPig::taunt(double x, double y) { machine->goTo(tauntState, x, y); }
// An empty target means there is no next mansion: the pig runs off and its steps fade out.
void MapPig::flee(double fromX, double fromY, std::optional<eng::Vec2> to, bool followCamera) {
  machine->goTo(fleeState, fromX, fromY, to, followCamera);
}

std::shared_ptr<MapPig> loadMapPig(Environment& env, const MapPigDef& def) {
  // The kind's number is the row index, and the registration below casts the index back, so the
  // table and the enumeration must keep the same order.
  const PigRow& row = kPigs[static_cast<std::size_t>(def.kind)];
  auto p = env.add(Element::make<MapPig>());
  p->env = &env;
  p->kind = def.kind;
  p->camera = def.camera;
  p->pig = flipbookSprite(env,
                          {{row.run, row.run + 4},
                           {118, 120},
                           {row.jeer, row.jeer + 2},
                           {row.hidden2, row.hidden2 + 2},
                           {row.goIn, row.goIn + 2},
                           {row.stand, row.stand + 1},
                           {row.tumble, row.tumble + 1},
                           {row.landing, row.landing + 4}},
                          kWorldMapFlipbook, def.layer, row.priority);
  p->pig->flash->setSpeed(row.speed);
  p->pig->flash->setMode(eng::PlayMode::Loop);
  p->pig->flash->setAnimSpan(1, 5);
  p->pig->setScl(-1, 1);
  p->pig->setLoc(0, 80);
  p->shadow = deckSprite(env, "overworld", 68, def.layer, 11);
  p->shadow->setLoc(0, 80);
  p->insertChild(p->pig);
  p->insertChild(p->shadow);
  p->pig->setVisible(false);
  p->shadow->setVisible(false);
  // Only the straw pig gets the drift sprite and the jeer sound. They stay null for the others, so
  // shared code has to test the kind before using them.
  if (def.kind == PigKind::Straw) {
    p->drift = flipbookSprite(env, {{197, 198}}, kWorldMapFlipbook, def.layer, 17);
    p->drift->setLoc(-26, 260);
    p->drift->setScl(0, 0);
    p->drift->flash->setMode(eng::PlayMode::Once);
    p->drift->flash->setAnimSpan(1, 2);
    p->drift->flash->start();
    p->insertChild(p->drift);
    p->drift->setVisible(false);
    p->jeerSound = loadedSound(env, "resources/sound/Taunt_1.wav", 0.5);
  }
  effectToLayer(env, "pigdust", def.layer);
  p->walkSound = loadedSound(env, "resources/sound/Wolf_Walk_1b.L.wav", 0.25, true);
  p->landSound = loadedSound(env, "resources/sound/Wolf_Land_Ground_3.L.wav", 0.5);
  p->machine = makeStateMachine(env);
  std::weak_ptr<MapPig> weak = p;
  // The argument types given here are those that taunt() and flee() pass to goTo(), in the same
  // order.
  p->tauntState = p->machine->newState<double, double>();
  p->tauntState->script(
      [weak](double x0, double y0) -> eng::Task<> { return eng::boundTo(weak, tauntFilm(weak, x0, y0)); });
  p->fleeState = p->machine->newState<double, double, std::optional<eng::Vec2>, bool>();
  p->fleeState->script([weak](double fx, double fy, std::optional<eng::Vec2> to, bool follow) -> eng::Task<> {
    auto x = weak.lock();
    // A script has to return a task, so a pig that is already gone gets one that ends at once.
    if (!x) return []() -> eng::Task<> { co_return; }();
    switch (x->kind) {
      case PigKind::Straw: return eng::boundTo(weak, strawFlight(weak, fx, fy, to, follow));
      case PigKind::Stick: return eng::boundTo(weak, stickFlight(weak, fx, fy, to, follow));
      case PigKind::Brick: break;
    }
    return eng::boundTo(weak, brickFlight(weak, fx, fy, to, follow));
  });
  return p;
}

namespace {
const bool registered = [] {
  // The index is captured by value because the handler runs long after this loop has ended.
  for (std::size_t i = 0; i < kPigs.size(); ++i)
    Registry::instance().addRig(kPigs[i].rig, [i](Environment& env, const Args& a) -> Results {
      MapPigDef def;
      def.layer = overworld::layerArg(a, 0);
      def.kind = static_cast<PigKind>(i);
      return overworld::handed("MapPig", loadMapPig(env, def));
    });
  return true;
}();
}  // namespace

}  // namespace game
