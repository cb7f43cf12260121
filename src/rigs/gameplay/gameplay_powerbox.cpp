/*
 * Sells a random power-up for coins. spinRequest checks and takes the price, then sends the state
 * machine into the spin state, whose script, powerBoxSpin, flips the icon, draws the result,
 * bounces the icon and finally hands the power to the wolf. The spinning_ flag links the two: it
 * is set on the request and cleared only at the script's end, which keeps spins from overlapping.
 * The box works on the live game state, so the price comes straight off the player's coins.
 */
#include "rigs/gameplay/gameplay_powerbox.hpp"

#include <cmath>
#include <cstdio>

#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "code/elements/layer_element.hpp"
#include "code/elements/registry.hpp"
#include "code/kinds/sound.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/state_machine.hpp"
#include "code/kinds/textbox.hpp"
#include "code/res/fonts.hpp"
#include "code/res/sprite_decks.hpp"
#include "code/util/random.hpp"
#include "engine/anim/seek_move.hpp"
#include "engine/gfx/quad_list_deck.hpp"
#include "engine/gfx/text_layout.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/level/gameplay_cannon.hpp"
#include "rigs/level/level_rig_args.hpp"
#include "rigs/physics/physics_wolf.hpp"
#include "shell/constants/game_constants.hpp"
#include "shell/game_state_store.hpp"
#include "shell/shell_context.hpp"

namespace game {
namespace {

// Points into the shell's live state, or is null if any link of the chain is absent.
GameState* state() {
  const auto* sc = ShellContext::current();
  return sc && sc->state && sc->state->gamestate ? &*sc->state->gamestate : nullptr;
}

// Kind k is row k - 1, so the order of the rows decides what a drawn number means: 3 gives
// POWER_FLOAT with the wings picture.
const PowerBoxFace kFaces[] = {
    {POWER_CAFFEINE, SD_GAMEPLAY_POWERUP_CAFFEINE}, {POWER_FLAME, SD_GAMEPLAY_POWERUP_FLAME},
    {POWER_FLOAT, SD_GAMEPLAY_POWERUP_WINGS},       {POWER_SHOCK, SD_GAMEPLAY_POWERUP_SHOCK},
    {POWER_BALL, SD_GAMEPLAY_POWERUP_BALL},         {POWER_POOF, SD_GAMEPLAY_POWERUP_POOF},
};

int draw() { return static_cast<int>(Random::instance().randomInt(1, 6)); }
// A kind other than the one shown last (none shown yet: any).
int drawOtherThan(int last) {
  // Draws again until the kind differs. The spin starts with last at 0, which equals no kind from
  // 1 to 6, so its first draw is accepted at once.
  for (;;) {
    const int k = draw();
    if (k != last) return k;
  }
}

// The bounce at the stop: a step of the icon's scale, waited for.
std::shared_ptr<const eng::Waitable> scaleBy(const std::weak_ptr<PowerBox>& weak, double by, double time,
                                             eng::Ease ease) {
  auto b = weak.lock();
  if (!b) return nullptr;
  // The step is relative, so each growth needs a shrink of the same amount after it to bring the
  // icon back to its size.
  return eng::moveScl(*ctx().actions, b->icon, by, by, time, ease);
}

}  // namespace

// Kinds out of range are pulled to the nearest end, so 0 reads the first row and 9 the last, and
// the index stays inside the table.
const PowerBoxFace& powerBoxFace(int kind) { return kFaces[std::clamp(kind, 1, 6) - 1]; }

std::string PowerBox::textFor(double coins) {
  char n[32];
  // Floored first because %.0f rounds: 149.6 coins must read 149, not 150.
  std::snprintf(n, sizeof n, "%.0f", std::floor(coins));
  return std::string("Insert <c:F99>100 coins<c>\nto get a powerup!\n<c:F99>COINS: ") + n + " <c>";
}

void PowerBox::writeText() {
  const GameState* s = state();
  text->setText(textFor(s ? s->coins : 0));
}

void PowerBox::show(int kind) { icon->setIndex(powerBoxFace(kind).picture); }

bool PowerBox::spinRequest() {
  GameState* s = state();
  // Exactly 100 coins is enough.
  if (!s || s->coins < kPrice || spinning_) return false;
  // Paid up front and shown at once: 250 coins become 150 before the first flip.
  s->coins -= kPrice;
  writeText();
  // Set before the state change, so a further request is refused from this moment on.
  spinning_ = true;
  machine_->goTo(spin_);
  return true;
}

bool PowerBox::inside(double x, double y) const { return icon->inside(x, y); }

// Moves the box and the wolf's power icon to the cannon's icon spot. A null cannon is only
// remembered, and the box stays where it was.
void PowerBox::setCannon(const std::shared_ptr<GameplayCannon>& cannon) {
  cannon_ = cannon;
  if (!cannon) return;
  const auto at = cannon->getIconLoc();
  auto w = wolf_.lock();
  if (w && w->powerIcon) w->powerIcon->setLoc(at.x, at.y);
  setLoc(at.x, at.y);
  // Dimmed when the wolf has no power loaded or has gone; with a power loaded the icon keeps its
  // colour.
  if (!w || w->power == 0) fadeIcon();
}

void PowerBox::fadeIcon() { icon->setColor(0.25f, 0.25f, 0.25f, 1); }

eng::Task<> powerBoxSpin(std::weak_ptr<PowerBox> weak) {
  int last = 0;
  {
    auto b = weak.lock();
    if (!b) co_return;
    b->flips.clear();
    // Undoes fadeIcon's dimming for the spin.
    b->icon->setColor(1, 1, 1, 1);
    if (auto w = b->wolf_.lock()) w->powerIcon->setIndex(0);
    b->coin_->play();
  }
  // Quick flips, then slowing ones; two flips in a row never show the same picture.
  for (int i = 0; i < PowerBox::kQuickFlips + PowerBox::kSlowFlips; ++i) {
    last = drawOtherThan(last);
    if (auto b = weak.lock()) {
      b->show(last);
      b->flips.push_back(last);
    }
    // The 18 quick flips wait 0.01 s each, 0.18 s together. The slow ones wait 0.05, 0.10 and so
    // on up to 0.50 s, 2.75 s together, so the flipping lasts about 2.9 s.
    const double wait =
        i < PowerBox::kQuickFlips ? PowerBox::kQuickWait : PowerBox::kSlowStep * (i - PowerBox::kQuickFlips + 1);
    co_await eng::waitSeconds(wait);
  }
  // The stop may repeat the last flip.
  const int kind = draw();
  if (auto b = weak.lock()) {
    b->show(kind);
    b->flips.push_back(kind);
    b->stop_->play();
  }
  // Two bounces, 0.25 up and down and then 0.1 up and down. The steps add up to zero, and each is
  // waited for before the next, so the icon ends at the scale it began with, after about 0.3 s.
  auto up = scaleBy(weak, 0.25, 0.1, eng::Ease::SoftEaseIn);
  co_await eng::waitFor(up);
  auto down = scaleBy(weak, -0.25, 0.1, eng::Ease::SoftEaseOut);
  co_await eng::waitFor(down);
  auto up2 = scaleBy(weak, 0.1, 0.05, eng::Ease::SoftEaseIn);
  co_await eng::waitFor(up2);
  auto down2 = scaleBy(weak, -0.1, 0.05, eng::Ease::SoftEaseOut);
  co_await eng::waitFor(down2);
  auto b = weak.lock();
  if (!b) co_return;
  // The power is loaded after the bounce, not at the stop. If the wolf has gone the spin still
  // ends normally, without a power given.
  if (auto w = b->wolf_.lock()) {
    w->doPowerup(powerBoxFace(kind).power);
    w->powerIcon->setIndex(powerBoxFace(kind).picture);
  }
  // Cleared last, so a new spin cannot start before this one has paid out.
  b->spinning_ = false;
}

std::shared_ptr<PowerBox> loadPowerBox(Environment& env, const PowerBoxDef& def) {
  env.beginRig();
  return PowerBox::build(env, def);
}

std::shared_ptr<PowerBox> PowerBox::build(Environment& env, const PowerBoxDef& def) {
  auto b = env.add(Element::make<PowerBox>());
  b->wolf_ = def.wolf;
  b->setLoc(def.x, def.y);
  b->icon = makeSprite(env);
  b->icon->setDeck(spriteDeck("gameplay"));
  b->icon->setIndex(SD_GAMEPLAY_POWERUP_CAFFEINE);
  b->icon->setLayer(def.layer);
  b->icon->setPriority(100);
  // Starts dimmed, as no power has been bought yet.
  b->fadeIcon();
  b->insertChild(b->icon);
  b->text = makeTextbox(env);
  b->text->setFont(font("screebie16"));
  b->text->setAlignment(eng::HAlign::Center, eng::VAlign::Center);
  b->text->setSize(300, 220);
  b->text->setLoc(0, -150);
  b->text->setPriority(100);
  b->text->setLayer(def.layer);
  b->insertChild(b->text);
  b->writeText();
  b->coin_ = makeSound(env, "resources/sound/Coin_3.L.wav");
  b->stop_ = makeSound(env, "resources/sound/Power_Up_5.L.wav");
  b->machine_ = makeStateMachine(env);
  b->spin_ = b->machine_->newState();
  std::weak_ptr<PowerBox> weak = b;
  // The state belongs to the box, so the script captures it weakly to avoid a cycle.
  b->spin_->script(std::function<eng::Task<>()>([weak] { return powerBoxSpin(weak); }));
  b->setVisible(false);
  return b;
}

lua::Value powerBoxHandle(const std::shared_ptr<PowerBox>& b) { return lua::Value(lua::Handle::of(kPowerBoxTag, b)); }

namespace {
// A missing or non-numeric argument counts as 0.
double numberAt(const Args& a, std::size_t i) { return a.size() > i && a[i].isNumber() ? a[i].asNumber() : 0; }

const bool registered = [] {
  // gameplay-powerbox(layer, x, y, wolf)
  Registry::instance().addRig("gameplay-powerbox", [](Environment& env, const Args& a) -> Results {
    PowerBoxDef d;
    d.layer = a.empty() ? nullptr : layerOf(a[0]);
    d.x = numberAt(a, 1);
    d.y = numberAt(a, 2);
    if (a.size() > 3) d.wolf = wolfOf(a[3]);
    return {powerBoxHandle(PowerBox::build(env, d))};
  });
  return true;
}();
}  // namespace

}  // namespace game
