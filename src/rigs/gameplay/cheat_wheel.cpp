/*
 * Runs the prize wheel overlay, from plain angle arithmetic up to the sprites, sounds and
 * coroutines that show it. Calls such as choose() and spin() change what is on screen at once and
 * leave everything that takes time to coroutines: wheelMachine_ runs the slide-in or the spin,
 * hostMachine_ the pig, and flipperThread_ the flipper. They meet in the object's fields: the spin
 * turns the wheel, the flipper reads its angle and writes bend_, and the spin combines bend_ with
 * rotation_ to pick the cheat. A caller offers with choose(), slides in with getReadyToSpin(),
 * waits for isReady(), spins, and reads getCheat() once isSpinning() has dropped.
 */
#include "rigs/gameplay/cheat_wheel.hpp"

#include <cmath>

#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "code/elements/layer_element.hpp"
#include "code/elements/registry.hpp"
#include "code/kinds/anim.hpp"
#include "code/kinds/gfx_kinds.hpp"
#include "code/kinds/sound.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/state_machine.hpp"
#include "code/kinds/textbox.hpp"
#include "code/kinds/thread.hpp"
#include "code/mixins/flash_anim.hpp"
#include "code/res/sprite_decks.hpp"
#include "code/util/random.hpp"
#include "engine/anim/seek_move.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/gameplay/cheat_texts.hpp"
#include "rigs/menu/menu_kit.hpp"
#include "shell/game_state.hpp"
#include "shell/shell_context.hpp"
#include "shell/start/dev_switches.hpp"

namespace game {

namespace cheat {

// Compares characters, not pointers, so a key from any string works. The result points into the
// constant table and stays valid for the whole run.
const CheatInfo* cheatInfo(std::string_view key) {
  for (const auto& c : kCheats)
    if (key == c.key) return &c;
  return nullptr;
}

double wheelAngle(double rotation) { return std::fmod(std::fabs(rotation), 360.0); }

// The 90 moves the pointer's place on the circle before the angle is cut into segments. At
// rotation -10 the sum is 360 - 10 + 90 = 440, which wraps to 80, 20 degrees past the peg at 60.
double pegDistance(double rotation) {
  const double a = wheelAngle(rotation);
  return std::fmod(std::fmod(360.0 - a + 90.0, 360.0), kSegmentDegrees);
}

// As p falls through a peg the bend grows without a jump: p = 3 gives 2, p = 0 gives 5, and p =
// 27, now measured from the next peg down, gives 8. Just above p = 25 it nears 10, and at 25 it
// drops to 0, which is the moment the flipper springs free.
double flipperBend(double p) {
  if (p < 5) return 5 - p;
  if (p > kSegmentDegrees - 5) return 5 + (kSegmentDegrees - p);
  return 0;
}

// The bend is added so that a flipper still held by a peg counts for the segment beyond it. At
// rotation -92 the bend is 7: 360 - 92 + 7 = 275, plus 90 is 365, so the reading is 5 and the
// segment 1; without the bend it would be 358, segment 12.
int wheelReading(double rotation, double bend) {
  const double a = wheelAngle(rotation);
  const auto whole = static_cast<long>(std::floor(360.0 - a + bend));
  // The second + 360 and % 360 keep the result from 0 to 359 even for a negative sum, since %
  // takes the sign of its left side in C++.
  return static_cast<int>(((whole + 90) % 360 + 360) % 360);
}

int wheelSegment(int reading) {
  // Reading 0 needs its own case, because the rounding up below would give (0 + 29) / 30 = 0, and
  // segments count from 1. Above that, 30 gives 59 / 30 = 1 and 31 gives 60 / 30 = 2.
  if (reading <= 0) return 1;
  return (reading + kSegmentDegrees - 1) / kSegmentDegrees;
}

// Numbers out of range fall back to 1 rather than reading past the table. Wheel 2, segment 12 is
// the entry at [1][11], "bomb".
const char* wheelCheat(int wheel, int segment) {
  const int w = wheel < 1 || wheel > 3 ? 1 : wheel;
  const int s = segment < 1 || segment > kSegments ? 1 : segment;
  return kWheelLayouts[static_cast<std::size_t>(w - 1)][static_cast<std::size_t>(s - 1)];
}

}  // namespace cheat

namespace {

using eng::Ease;
constexpr double kWheelX = -600;  // the lights, bases and pictures sit at the wheel's centre
// The balloon text's lines inside its 350 by 200 box: clear of the balloon's outline at the sides and
// at the top, where the box meets the screen's edge.
constexpr double kBalloonTextHalfWidth = 163, kBalloonTextTopMargin = 14;
constexpr unsigned kCoinPlateSprite = 34;  // of the cheat deck: the plate under the coin stack
// A light and its base share an index in these two tables; the loader uses that index to drive
// both from one curve.
constexpr unsigned kLightIds[9] = {SD_CHEAT_LIGHT1, SD_CHEAT_LIGHT2, SD_CHEAT_LIGHT3, SD_CHEAT_LIGHT4, SD_CHEAT_LIGHT5,
                                   SD_CHEAT_LIGHT6, SD_CHEAT_LIGHT7, SD_CHEAT_LIGHT8, SD_CHEAT_LIGHT9};
constexpr unsigned kBaseIds[9] = {SD_CHEAT_LIGHT1_BASE, SD_CHEAT_LIGHT2_BASE, SD_CHEAT_LIGHT3_BASE,
                                  SD_CHEAT_LIGHT4_BASE, SD_CHEAT_LIGHT5_BASE, SD_CHEAT_LIGHT6_BASE,
                                  SD_CHEAT_LIGHT7_BASE, SD_CHEAT_LIGHT8_BASE, SD_CHEAT_LIGHT9_BASE};
// Indexed by the wheel number less 1, like kWheelLayouts. The two orders must change together, or
// the picture shown would no longer belong to the layout that spinBody awards from.
constexpr unsigned kWheelPictures[3] = {SD_CHEAT_WHEEL_C, SD_CHEAT_WHEEL_B, SD_CHEAT_WHEEL_A};

eng::ActionManager& act() { return menu::actions(); }

std::shared_ptr<Sound> sound(Environment& env, const char* file, double volume, bool streamed = false) {
  auto s = makeSound(env, file, !streamed);
  s->setVolume(volume);
  return s;
}

// Gives a sprite that stands on its first frame and isn't playing; the caller picks mode and span
// and starts it. If no decks come back, the sprite keeps its place in the scene without one.
std::shared_ptr<Sprite> flipbook(Environment& env, int first, int last, const std::shared_ptr<Layer>& layer,
                                 int priority) {
  auto s = makeSpriteWithAnim(env);
  const auto decks = s->flash->loadFlashFlipbookAnim(cheat::texts::kCheatFlipbook, first, last);
  if (!decks.empty()) s->setDeck(decks.front());
  s->flash->setAnimFrame(1);
  s->setLayer(layer);
  s->setPriority(priority);
  return s;
}

// A flat-keyed curve of on (1) and off (0) values at the given times.
std::shared_ptr<eng::AnimCurve> steps(std::initializer_list<std::pair<double, double>> keys) {
  auto c = std::make_shared<eng::AnimCurve>();
  for (const auto& [t, v] : keys) c->addKey(t, v, Ease::Flat);
  return c;
}

}  // namespace

// The pieces are still null here. loadCheatWheel fills them, and most methods use them without a
// check, so a wheel is to be made through that function.
CheatWheel::CheatWheel() = default;

// Keeps rotation_ and the sprite in step; the next spin counts down from rotation_, so turning the
// sprite alone would be undone by its first step.
void CheatWheel::setRotation(int degrees) {
  rotation_ = degrees;
  if (wheel) wheel->setRot(degrees);
}

const std::string& CheatWheel::text() const { return balloonText->text(); }

// Falls back to wheel 1 for a bad number just as wheelCheat does, so the picture and the award
// agree: spin(5) shows wheel 1 and reads layout 1.
void CheatWheel::showWheelPicture(int w) {
  wheelShown_ = w < 1 || w > 3 ? 1 : w;
  wheel->setIndex(kWheelPictures[wheelShown_ - 1]);
}

void CheatWheel::dimSigns(bool dim) {
  for (auto* s : {&execute, &again}) {
    if (dim)
      (*s)->setColor(0.5f * 0.5f, 0.5f * 0.5f, 0.5f * 0.5f, 0.5f);  // grey 0.5 at half opacity, premultiplied
    else
      (*s)->setColor(1, 1, 1, 1);
  }
}

void CheatWheel::showLights(Lights pattern) {
  // The three patterns drive the scales of the same eighteen sprites, so the others are stopped
  // before one starts; two at once would fight over them. The order of the Lights values is the
  // order of patterns_.
  for (auto& p : patterns_) p->stop();
  auto& a = patterns_[static_cast<std::size_t>(pattern)];
  a->setTime(0);
  a->start();
}

void CheatWheel::updateCoins() {
  const auto* st = menu::state();
  // Without a game state the count shows 0. The cast makes to_string print a whole number.
  coinText->setText(std::to_string(st ? static_cast<long long>(st->coins) : 0LL));
}

void CheatWheel::choose() {
  ready_ = false;
  updateCoins();
  // Puts the wheel 150 units right of its resting place. The flipper belongs to the main group and
  // not to the wheel group, so it is moved by the same 150, from -200 to -50; slideInBody brings
  // both back.
  wheelGroup->setLoc(150, 0);
  flipper->setLoc(-50, 0);
  setVisible(true);
  wheelGroup->setVisible(true);
  execute->setVisible(false);
  again->setVisible(false);
  yes->setColor(1, 1, 1, 1);
  no->setColor(1, 1, 1, 1);
  yes->setVisible(true);
  no->setVisible(true);
  // A finished spin turns the volume to 0 but doesn't stop the music, so the volume has to be
  // restored along with play().
  music_->setVolume(0.5);
  music_->play();
  showLights(Lights::Offer);
  hostMachine_->goTo(idleState_);
}

void CheatWheel::getReadyToSpin(int w) {
  // Only the end of slideInBody sets this again, so isReady() stays false until the tap prompt has
  // faded in.
  ready_ = false;
  showWheelPicture(w);
  setVisible(true);
  wheelGroup->setVisible(true);
  execute->setVisible(false);
  again->setVisible(false);
  promptGroup->setVisible(false);
  music_->setVolume(0.5);
  hostMachine_->goTo(reactState_);
  wheelMachine_->goTo(slideState_);
}

void CheatWheel::spin(int w) {
  // Special mode has a fixed outcome, which needs the start angle, the wheel and the step count
  // all fixed. From 0, 31 steps turn 496 degrees; that is 136 on the circle, the reading is 360 -
  // 136 + 90 = 314, and segment 11 of wheel 1 is "lightning".
  if (special_) {
    setRotation(0);
    w = 1;
  }
  showWheelPicture(w);
  setVisible(true);
  wheelGroup->setVisible(true);
  promptGroup->setVisible(false);
  dimSigns(true);
  showLights(Lights::Spinning);
  hostMachine_->goTo(idleState_);
  wheelMachine_->goTo(spinState_, w);
}

bool CheatWheel::yesInside(double x, double y) const { return menu::hits(*yes, {x, y}); }
bool CheatWheel::noInside(double x, double y) const { return menu::hits(*no, {x, y}); }
bool CheatWheel::execInside(double x, double y) const { return menu::hits(*execute, {x, y}); }
bool CheatWheel::respinInside(double x, double y) const { return menu::hits(*again, {x, y}); }

void CheatWheel::setText(const std::string& t) { balloonText->setText(t); }

// The two pairs of signs take turns: while YES and NO are up, execute and again are greyed, and
// hiding YES and NO gives them back their full colour.
void CheatWheel::setYesNoVisible(bool shown) {
  yes->setVisible(shown);
  no->setVisible(shown);
  dimSigns(shown);
}

void CheatWheel::clear(bool keepMusic) {
  setVisible(false);
  // The wheel group, YES, NO and the prompt aren't children of the main group, so each must be
  // hidden, and shown, by its own call.
  wheelGroup->setVisible(false);
  yes->setVisible(false);
  no->setVisible(false);
  promptGroup->setVisible(false);
  balloonText->setText("");
  if (!keepMusic) music_->stop();
}

// Static and given a weak pointer, like the other bodies: each stretch between waits locks the
// wheel anew and drops the lock before the next co_await. A suspended coroutine therefore doesn't
// keep the wheel alive, and it ends at the next check once the wheel is gone.
eng::Task<> CheatWheel::spinBody(std::weak_ptr<CheatWheel> self, int w) {
  int n = 0;
  {
    auto s = self.lock();
    if (!s) co_return;
    if (s->forced_) {
      // The developer switch: the cheat is awarded at once, without a turn or a log line.
      s->awarded_ = s->forced_;
      // The forced text comes from a setting and may name no cheat, so the record is checked here;
      // the balloon then keeps its old line.
      if (const auto* info = cheat::cheatInfo(*s->forced_)) s->setText(info->text);
      s->dimSigns(false);
      co_return;
    }
    s->setText(cheat::texts::kRoundAndRound);
    s->flipperThread_->run(flipperBody(self));
    // The step count settles how far the wheel goes: 40 steps turn 820 degrees in about 4 seconds,
    // the first step covering 40 degrees and the last one 1.
    n = s->special_ ? cheat::kSpecialSteps
                    : static_cast<int>(Random::instance().randomInt(cheat::kMinSteps, cheat::kMaxSteps));
    s->spinning_ = true;
  }
  // n steps, each a tenth of a second and a degree shorter than the one before.
  while (n >= 1) {
    std::shared_ptr<const eng::Waitable> turn;
    {
      auto s = self.lock();
      if (!s) co_return;
      // rotation_ holds the whole-degree target of the current step, ahead of the sprite until the
      // tween ends. Aiming at this absolute angle keeps timing errors from adding up over the
      // steps.
      s->rotation_ -= n;
      turn = eng::seekRot(act(), s->wheel, s->rotation_, cheat::kStepSeconds, Ease::Linear);
    }
    co_await eng::waitFor(turn);
    turn.reset();
    --n;
  }
  auto s = self.lock();
  if (!s) co_return;
  s->wheel->setRot(s->rotation_);
  s->showLights(Lights::Win);
  s->thud_->play();
  s->music_->setVolume(0);
  // Uses the bend from the flipper's latest frame. rotation_ is a whole number here and the sprite
  // has just been set to it, so what is seen and what is read match.
  s->reading_ = cheat::wheelReading(s->rotation_, s->bend_);
  const char* key = cheat::wheelCheat(w, cheat::wheelSegment(s->reading_));
  // Nothing resets this before a new spin, so getCheat() gives the previous cheat until the wheel
  // stops again.
  s->awarded_ = key;
  // The record is used without a null check because every key in the three layouts is also in
  // kCheats. A new key in a layout needs its record there first.
  s->setText(cheat::cheatInfo(key)->text);
  s->dimSigns(false);
  s->spinning_ = false;
  menu::logEvent(cheat::texts::kCheatAwarded, eng::Json{{"reward", key}});
  s->flipperThread_->stop();
}

// Has no end of its own: it runs each frame until spinBody stops the thread or the wheel is gone.
eng::Task<> CheatWheel::flipperBody(std::weak_ptr<CheatWheel> self) {
  if (auto s = self.lock()) {
    s->bend_ = 0;
    s->clickArmed_ = false;
  }
  for (;;) {
    {
      auto s = self.lock();
      if (!s) co_return;
      // Reads the sprite's angle rather than rotation_, which already holds the end of the step
      // and would make the flipper jump ahead of the picture.
      const double p = cheat::pegDistance(s->wheel->getRot());
      s->bend_ = cheat::flipperBend(p);
      // A peg arms the click while it bends the flipper, and the click sounds on the first frame
      // with no bend. This gives one click per release, however many frames the bend lasted.
      if (s->bend_ > 0) {
        s->clickArmed_ = true;
      } else if (s->clickArmed_) {
        s->click_->play();
        s->clickArmed_ = false;
      }
      s->flipper->setRot(s->bend_);
    }
    co_await eng::nextFrame();
  }
}

eng::Task<> CheatWheel::slideInBody(std::weak_ptr<CheatWheel> self) {
  std::shared_ptr<const eng::Waitable> slide;
  if (auto s = self.lock()) {
    // Both moves take half a second with the same easing, so the flipper keeps its distance to the
    // wheel and waiting for the group's move alone is enough.
    eng::seekLoc(act(), s->flipper, -200, 0, 0.5, Ease::SoftEaseIn);
    slide = s->wheelGroup->seekUILoc(0, 0, 0.5, Ease::SoftEaseIn);
  }
  co_await eng::waitFor(slide);
  slide.reset();
  co_await eng::waitSeconds(0.25);
  if (auto s = self.lock()) {
    // Made transparent before the group is shown, so the prompt can't flash up at full colour
    // ahead of its fade.
    s->promptBack->setColor(0, 0, 0, 0);
    s->promptFront->setColor(0, 0, 0, 0);
    s->promptGroup->setVisible(true);
    eng::seekColor(act(), s->promptBack, 1, 1, 1, 1, 0.25, Ease::Linear);
    slide = eng::seekColor(act(), s->promptFront, 1, 1, 1, 1, 0.25, Ease::Linear);
  }
  co_await eng::waitFor(slide);
  slide.reset();
  if (auto s = self.lock()) s->ready_ = true;
}

eng::Task<> CheatWheel::hostIdleBody(std::weak_ptr<CheatWheel> self) {
  for (;;) {
    double rest = 2;
    if (auto s = self.lock()) {
      s->host->flash->setAnimFrame(10);
      rest = static_cast<double>(Random::instance().randomInt(2, 4));
    } else {
      co_return;
    }
    co_await eng::waitSeconds(rest);
    if (auto s = self.lock()) {
      // Sets mode and span on every round, so idling doesn't depend on how the reaction, which
      // also plays in reverse, left the flipbook.
      s->host->flash->setMode(eng::PlayMode::Once);
      s->host->flash->setAnimSpan(6, 11);
      s->host->flash->start();
    } else {
      co_return;
    }
    co_await eng::waitSeconds(2);
  }
}

eng::Task<> CheatWheel::hostReactBody(std::weak_ptr<CheatWheel> self) {
  // Answers false once the wheel is gone, which lets the polling loops below end.
  auto busy = [self] {
    auto s = self.lock();
    return s && s->host->flash->isBusy();
  };
  if (auto s = self.lock()) {
    s->host->flash->setMode(eng::PlayMode::Once);
    s->host->flash->setAnimSpan(1, 5);
    s->host->flash->start();
  }
  co_await eng::nextFrame();
  while (busy()) co_await eng::nextFrame();
  co_await eng::waitSeconds(0.5);
  if (auto s = self.lock()) {
    s->host->flash->setMode(eng::PlayMode::Reverse);
    s->host->flash->setAnimSpan(1, 5);
    s->host->flash->start();
  }
  co_await eng::nextFrame();
  while (busy()) co_await eng::nextFrame();
  if (auto s = self.lock()) s->host->flash->setMode(eng::PlayMode::Once);
}

std::shared_ptr<CheatWheel> loadCheatWheel(Environment& env, const CheatWheelDef& def) {
  auto w = env.add(Element::make<CheatWheel>());
  w->env_ = env.weak_from_this();
  w->forced_ = def.forcedCheat;
  const auto& layer = def.layer;
  w->decorateAsUIObject();
  w->setLoc(def.x, def.y);
  // Makes a picture and hangs it on the main group, so its coordinates are relative to def.x and
  // def.y.
  auto inMain = [&](unsigned index, double x, double y, int priority) {
    auto s = menu::picture(env, layer, "cheat", index, x, y, priority);
    w->insertChild(s);
    return s;
  };

  // The main group.
  {
    auto white = makeGfxQuad(env, std::string(cheat::texts::kWhite), true);
    white->setRect(-480, -480, 480, 480);
    white->setUVRect(0, 1, 1, 0);
    w->backdrop = makeSprite(env);
    w->backdrop->setDeck(white);
    w->backdrop->setIndex(1);
    w->backdrop->setColor(0, 0, 0, 0.5f);
    w->backdrop->setPriority(10);
    w->backdrop->setLayer(layer);
    w->insertChild(w->backdrop);
  }
  w->balloon = inMain(SD_CHEAT_TEXTBALLOON, 280, 140, 11);
  w->balloonText =
      menu::text(env, layer, menu::textSpec("happyday16", 350, 200, 300, 220, 12, eng::HAlign::Center, {0, 0, 0, 1}));
  // From the top of the balloon down, a little under the font's own size: four lines stay clear
  // of YES and NO at the balloon's foot. The lines keep a margin inside the box, whose top is the
  // screen's, so the first one stands inside the balloon's outline.
  w->balloonText->setAlignment(eng::HAlign::Center, eng::VAlign::Top);
  w->balloonText->setTextSize(w->balloonText->textSize() * 0.72);
  w->balloonText->setRect(-kBalloonTextHalfWidth, -100 + kBalloonTextTopMargin, kBalloonTextHalfWidth, 100);  // y down
  w->insertChild(w->balloonText);
  // The coin stack and its count on a dark plate, white like the level's own coin counter, so the
  // count reads on whatever the backdrop darkens.
  w->coinPlate = inMain(kCoinPlateSprite, -58, 270, 104);
  w->coinIcon = inMain(SD_CHEAT_COINS, -40, 270, 105);
  w->coinText =
      menu::text(env, layer, menu::textSpec("screebie22", 200, 120, -10, 256, 106, eng::HAlign::Center, {1, 1, 1, 1}));
  w->coinText->setAlignment(eng::HAlign::Center, eng::VAlign::Center);
  w->insertChild(w->coinText);
  w->flipper = inMain(SD_CHEAT_FLIPPER, -200, 0, 14);
  w->host = flipbook(env, 5, 15, layer, 11);
  w->host->setLoc(380, -140);
  w->host->flash->setAnimFrame(10);
  w->insertChild(w->host);
  w->execute = inMain(SD_CHEAT_EXECUTE, -10, -20, 12);
  w->again = inMain(SD_CHEAT_AGAIN, -40, 130, 12);

  // The wheel group, its centre 600 units left of the group's place.
  w->wheelGroup = menu::group(env);
  w->wheelGroup->decorateAsUIObject();
  w->wheelGroup->setLoc(0, 0);
  // Priorities here run from the back at 11 through the bases at 12 and the wheel at 13 to the
  // lights at 15; the flipper's 14 falls between the wheel and the lights.
  auto inWheel = [&](unsigned index, int priority) {
    auto s = menu::picture(env, layer, "cheat", index, kWheelX, 0, priority);
    w->wheelGroup->insertChild(s);
    return s;
  };
  w->wheelBack = inWheel(SD_CHEAT_WHEEL_BACK, 11);
  for (std::size_t i = 0; i < 9; ++i) w->lightBases[i] = inWheel(kBaseIds[i], 12);
  w->wheel = inWheel(kWheelPictures[0], 13);
  for (std::size_t i = 0; i < 9; ++i) w->lights[i] = inWheel(kLightIds[i], 15);
  // A random start makes the first stop depend on more than the step count. Later spins go on from
  // where the last one ended, except in special mode.
  w->rotation_ = static_cast<int>(Random::instance().randomInt(1, 359));
  w->wheel->setRot(w->rotation_);

  // YES and NO stand alone.
  w->yes = menu::picture(env, layer, "cheat", SD_CHEAT_YES, 0, 0, 12);
  w->yes->decorateAsUIObject();
  w->yes->setLoc(210, 130);
  w->no = menu::picture(env, layer, "cheat", SD_CHEAT_NO, 0, 0, 12);
  w->no->decorateAsUIObject();
  w->no->setLoc(385, 140);

  // The tap prompt.
  w->promptGroup = menu::group(env);
  w->promptGroup->decorateAsUIObject();
  w->promptGroup->setLoc(-40, 50);
  w->promptBack = flipbook(env, 16, 20, layer, 13);
  w->promptFront = flipbook(env, 21, 22, layer, 14);
  for (auto& p : {w->promptBack, w->promptFront}) {
    p->flash->setMode(eng::PlayMode::Loop);
    p->flash->start();
    w->promptGroup->insertChild(p);
  }

  // Sounds.
  w->music_ = sound(env, cheat::texts::kShopMusic, 0.5, true);
  w->music_->setLooping(true);
  w->click_ = sound(env, cheat::texts::kFlipperClick, 0.5);
  w->thud_ = sound(env, cheat::texts::kStopThud, 0.5);

  // The marquee patterns: the scales of each light and its base follow one flat curve.
  {
    const std::weak_ptr<CheatWheel> weak = w;
    // Each of the nine lights gets one curve, linked to the x and y scale of both the light and
    // its base. Scale 0 hides the pair and 1 shows it.
    auto pattern = [&](double speed, auto curveOf) {
      auto a = makeAnim(env);
      a->setMode(eng::PlayMode::Loop);
      a->setSpeed(speed);
      for (std::size_t i = 0; i < 9; ++i) {
        auto c = curveOf(static_cast<int>(i) + 1);
        for (const auto& p : {w->lights[i], w->lightBases[i]}) {
          a->addLink(c, std::weak_ptr<eng::AttrTarget>(p), eng::Attr::XScl);
          a->addLink(c, std::weak_ptr<eng::AttrTarget>(p), eng::Attr::YScl);
        }
      }
      return a;
    };
    // Odd and even lights swap every half second; the last key repeats the value only to make the
    // loop a full second long.
    w->patterns_[0] = pattern(1, [](int k) {
      return k % 2 ? steps({{0, 0}, {0.5, 1}, {1, 1}}) : steps({{0, 1}, {0.5, 0}, {1, 0}});
    });
    // A chase in three groups: light 5 has (5 - 1) % 3 = 1 and is on from 0.25 to 0.5. At speed 3
    // the 0.75 loop takes a quarter of a second.
    w->patterns_[1] = pattern(3, [](int k) {
      const int on = (k - 1) % 3;  // 1, 4, 7 first, then 2, 5, 8, then 3, 6, 9
      return steps({{0, on == 0 ? 1.0 : 0.0}, {0.25, on == 1 ? 1.0 : 0.0}, {0.5, on == 2 ? 1.0 : 0.0}, {0.75, 0}});
    });
    w->patterns_[2] = pattern(2, [](int) { return steps({{0, 0}, {0.5, 1}, {1, 1}}); });
  }

  // The machines and the flipper thread (made before the wheel machine, so in each frame the
  // flipper has read the wheel before the spin looks at its bend).
  w->flipperThread_ = makeThread(env);
  w->wheelMachine_ = makeStateMachine(env);
  w->hostMachine_ = makeStateMachine(env);
  {
    // The wheel owns these states and the states own their scripts, so a strong pointer in a
    // script would form a ring that is never freed.
    const std::weak_ptr<CheatWheel> weak = w;
    w->spinState_ = w->wheelMachine_->newState<int>();
    w->spinState_->script([weak](int wheel) { return CheatWheel::spinBody(weak, wheel); });
    w->slideState_ = w->wheelMachine_->newState();
    w->slideState_->script(std::function<eng::Task<>()>([weak] { return CheatWheel::slideInBody(weak); }));
    w->idleState_ = w->hostMachine_->newState();
    w->idleState_->script(std::function<eng::Task<>()>([weak] { return CheatWheel::hostIdleBody(weak); }));
    w->reactState_ = w->hostMachine_->newState();
    w->reactState_->script(std::function<eng::Task<>()>([weak] { return CheatWheel::hostReactBody(weak); }));
  }
  w->showLights(CheatWheel::Lights::Offer);

  // Everything hidden at load.
  w->setVisible(false);
  w->wheelGroup->setVisible(false);
  w->promptGroup->setVisible(false);
  w->yes->setVisible(false);
  w->no->setVisible(false);
  return w;
}

namespace {

std::optional<std::string> forcedCheatSwitch() {
  const auto* shell = ShellContext::current();
  if (!shell || !shell->config) return std::nullopt;
  return shell->config->FORCE_CHEAT;
}

// The flag exists for its initialiser, which adds the rig to the registry at program start. The
// forced cheat is looked up inside the rig function, so each wheel takes the setting as it stands
// when it is built.
const bool registered = [] {
  Registry::instance().addRig("gameplay-roulette", [](Environment& env, const Args& a) -> Results {
    CheatWheelDef def;
    def.layer = menu::layerArg(a, 0);
    def.x = menu::numberArg(a, 1);
    def.y = menu::numberArg(a, 2);
    def.forcedCheat = forcedCheatSwitch();
    return {lua::Value(lua::Handle::of(kCheatWheelTag, loadCheatWheel(env, def)))};
  });
  return true;
}();

}  // namespace

}  // namespace game
