/*
 * Draws eight item counts with their icons and turns a touch on an icon into an item use. The
 * counts are read from the game state's `items` table at each look, so the bar itself keeps only a
 * snapshot to notice growth. Touches and toggles go through `enter`, which records the phase and
 * sends the state machine to the matching coroutine; those coroutines move the sprites and, at the
 * end of a slide, set `hidden`. Using an item writes the new count and saves before the effect
 * reaches the wolf or the cannon.
 */
#include "rigs/gameplay/hud_inventory.hpp"

#include <algorithm>

#include "code/content/content_factories.hpp"
#include "code/context.hpp"
#include "code/elements/registry.hpp"
#include "code/kinds/sound.hpp"
#include "code/kinds/state_machine.hpp"
#include "engine/anim/seek_move.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/level/gameplay_cannon.hpp"
#include "rigs/menu/menu_kit.hpp"
#include "rigs/physics/physics_wolf.hpp"
#include "shell/constants/game_constants.hpp"
#include "shell/game_state.hpp"

namespace game {
namespace {

constexpr const char* kInventoryBarTag = "InventoryBar";
// Slot k has its icon at k * 72 - 256 from the bar's centre, so slot 0 is at -256 and slot 7 at
// 248; the digit sits 24 further right.
constexpr double kSlotStep = 72;

// The order here is the slot number used by `icons`, `digits`, `picked` and `snapshot`, so a row
// moved here moves its slot on the bar. Rows with icon 0 keep a counted slot but draw no digit.
const std::array<InventoryBar::SlotKind, InventoryBar::kSlots> kSlotKinds = {{
    {"caffeine", SD_GAMEPLAY_POWERUP_CAFFEINE, POWER_CAFFEINE, false},
    {"float", SD_GAMEPLAY_POWERUP_WINGS, POWER_FLOAT, false},
    {"flame", SD_GAMEPLAY_POWERUP_FLAME, POWER_FLAME, false},
    {"cannon", SD_GAMEPLAY_POWERUP_CANNON, 0, true},
    {"bowling", 0, 0, false},
    {"binoculars", 0, 0, false},
    {"spring", 0, 0, false},
    {"utensils", 0, 0, false},
}};

// The state's `items` table; with make, created when missing (a save without one).
lua::Table* itemsTable(bool make) {
  GameState* state = menu::state();
  if (!state) return nullptr;
  if (!state->extra) {
    if (!make) return nullptr;
    state->extra = lua::Table::make();
  }
  auto& hash = state->extra->hash;
  auto it = hash.find(lua::Table::Key(std::string("items")));
  if (it != hash.end() && it->second.isTable()) return &it->second.asTable();
  if (!make) return nullptr;
  auto items = lua::Table::make();
  // The new table is stored in the state before its raw pointer is returned: that entry keeps it
  // alive once the local owner is gone.
  state->extra->set(std::string("items"), lua::Value(items));
  return items.get();
}

std::shared_ptr<Sound> sound(Environment& env, const char* file, double volume = 1) {
  auto s = makeSound(env, file);
  s->setVolume(volume);
  return s;
}

}  // namespace

const std::array<InventoryBar::SlotKind, InventoryBar::kSlots>& InventoryBar::slotKinds() { return kSlotKinds; }

int InventoryBar::count(int slot) const {
  const lua::Table* items = itemsTable(false);
  if (!items) return 0;
  const lua::Value& v = items->get(kSlotKinds[static_cast<std::size_t>(slot)].item);
  // An entry that is not a number counts as 0, and a fraction is cut off, so 2.9 reads as 2.
  return v.isNumber() ? static_cast<int>(v.asNumber()) : 0;
}

void InventoryBar::setCount(int slot, int n) {
  if (auto* items = itemsTable(true))
    items->set(std::string(kSlotKinds[static_cast<std::size_t>(slot)].item), lua::Value(n));
}

void InventoryBar::drawDigit(int slot) {
  const auto i = static_cast<std::size_t>(slot);
  if (!kSlotKinds[i].icon) {
    digits[i]->setIndex(0);
    return;
  }
  // One digit is all the slot has room for: a count of 12 draws 9, and a negative one draws 0. The
  // stored count is not changed by this.
  digits[i]->setIndex(static_cast<unsigned>(SD_GAMEPLAY_SCORE_DIGIT_SMALL_0 + std::clamp(count(slot), 0, 9)));
}

void InventoryBar::takeSnapshot() {
  for (int k = 0; k < kSlots; ++k) snapshot[static_cast<std::size_t>(k)] = count(k);
}

// `slot` matters only to Bounce. Nothing moves `phase` on when a bounce ends, so it reads Bounce
// until the next `enter`; decisions rest on `hidden` and `animating` instead.
void InventoryBar::enter(Phase p, int slot) {
  phase = p;
  switch (p) {
    case Phase::Hidden: machine_->goTo(hiddenState_); break;
    case Phase::Shown: machine_->goTo(shownState_); break;
    case Phase::SlideIn: machine_->goTo(slideIn_); break;
    case Phase::SlideOut: machine_->goTo(slideOut_); break;
    case Phase::Bounce: machine_->goTo(bounce_, slot); break;
    case Phase::None: break;
  }
}

void InventoryBar::toggle() {
  if (animating) return;
  enter(hidden ? Phase::SlideIn : Phase::SlideOut);
}

// During a slide in `hidden` is still true, so a call then does nothing; the flag changes only
// when the slide has ended.
void InventoryBar::forceClose() {
  if (!hidden) enter(Phase::SlideOut);
}

void InventoryBar::update() {
  std::optional<int> grew;
  for (int k = 0; k < kSlots; ++k) {
    drawDigit(k);
    if (count(k) > snapshot[static_cast<std::size_t>(k)]) grew = k;
  }
  // Bounces change the scale by relative steps, so one cut short would leave its icon too large;
  // every other icon is put back to 1 here. With nothing grown, `grew` is empty and differs from
  // each k, so all are reset.
  for (int k = 0; k < kSlots; ++k)
    if (k != grew) icons[static_cast<std::size_t>(k)]->setScl(1, 1);
  if (grew) enter(Phase::Bounce, *grew);
  // Renewed last, since the comparison above needs the old counts: with 2 in the snapshot and 3 in
  // the state the slot bounces once, and the next call finds 3 and 3.
  takeSnapshot();
}

void InventoryBar::displayMode() {
  setLoc(-120, 279);
  bar->setPriority(101);
  bar->setScl(25, 1);
  for (auto& i : icons) i->setPriority(106);
  for (auto& d : digits) d->setPriority(107);
  takeSnapshot();
}

void InventoryBar::setActiveIconLoc(double x, double y) {
  if (auto w = wolf_.lock(); w && w->powerIcon) w->powerIcon->setLoc(x, y);
}

void InventoryBar::unlock() {
  for (int k = 0; k < kSlots; ++k) {
    icons[static_cast<std::size_t>(k)]->setColor(1, 1, 1, 1);
    picked[static_cast<std::size_t>(k)] = false;
  }
  pickedMode = false;
}

void InventoryBar::iconInside(double x, double y) {
  auto wolf = wolf_.lock();
  const eng::Vec2 p{x, y};
  // In picked mode the touch can only give back. Outside the cannon it does nothing, so a power
  // already carried into flight cannot be returned for a refund.
  if (pickedMode) {
    if (!wolf || !wolf->isInCannon()) return;
    for (int k = 0; k < kSlots; ++k) {
      const auto i = static_cast<std::size_t>(k);
      if (!picked[i] || !menu::hits(*icons[i], p)) continue;
      setCount(k, count(k) + 1);
      menu::saveGame();
      drawDigit(k);
      giveBack_->play();
      // Power 0 and icon 0 clear what the use had loaded, and `unlock` then lets a new item be
      // picked.
      wolf->doPowerup(0);
      if (wolf->powerIcon) wolf->powerIcon->setIndex(0);
      unlock();
      return;
    }
    return;
  }
  for (int k = 0; k < kSlots; ++k) {
    const auto i = static_cast<std::size_t>(k);
    if (!menu::hits(*icons[i], p) || count(k) <= 0) continue;
    // With 3 flames, a touch leaves 2 in the save and on the digit; a second touch on the same
    // icon in the cannon brings back 3.
    setCount(k, count(k) - 1);
    menu::saveGame();
    drawDigit(k);
    enter(Phase::Bounce, k);
    const SlotKind& kind = kSlotKinds[i];
    // An extra shot returns before anything is marked as picked, so it cannot be given back and
    // the other slots stay usable.
    if (kind.extraShot) {
      poof_->play();
      if (auto c = cannon_.lock()) c->addUse();
      return;
    }
    use_->play();
    if (wolf) {
      wolf->doPowerup(kind.power);
      if (wolf->powerIcon) wolf->powerIcon->setIndex(wolf->isInCannon() ? kind.icon : 0);
    }
    // The picked icon stays white and the others go to half brightness; `picked` has exactly one
    // true entry, which is the one the give-back branch looks for.
    for (int j = 0; j < kSlots; ++j) {
      const float shade = j == k ? 1.0f : 0.5f;
      icons[static_cast<std::size_t>(j)]->setColor(shade, shade, shade, 1);
      picked[static_cast<std::size_t>(j)] = j == k;
    }
    pickedMode = true;
    return;
  }
}

eng::Task<> InventoryBar::slide(std::weak_ptr<InventoryBar> weak, bool in) {
  std::shared_ptr<const eng::Waitable> move;
  if (auto b = weak.lock()) {
    // Blocks `toggle` until the move is over. In and out cover the same 576 in opposite
    // directions, so the bar must finish one before the other begins to land on its old place.
    b->animating = true;
    b->hop_->play();
    move = eng::moveLoc(*ctx().actions, b, in ? kSlideDistance : -kSlideDistance, 0, kSlideSeconds, eng::Ease::EaseIn);
  }
  co_await eng::waitFor(move);
  // The bar is locked again after the wait because the coroutine holds only a weak pointer
  // meanwhile, and the bar may have gone.
  if (auto b = weak.lock()) {
    b->animating = false;
    b->enter(in ? Phase::Shown : Phase::Hidden);
  }
}

eng::Task<> InventoryBar::bounce(std::weak_ptr<InventoryBar> weak, int slot) {
  // The icon grows by 0.5 over 0.125 s, then shrinks by the same amount over 0.25 s: 1 to 1.5 and
  // back to 1.
  std::shared_ptr<const eng::Waitable> grow;
  if (auto b = weak.lock())
    grow = eng::moveScl(*ctx().actions, b->icons[static_cast<std::size_t>(slot)], 0.5, 0.5, 0.125, eng::Ease::Linear);
  co_await eng::waitFor(grow);
  std::shared_ptr<const eng::Waitable> shrink;
  if (auto b = weak.lock())
    shrink =
        eng::moveScl(*ctx().actions, b->icons[static_cast<std::size_t>(slot)], -0.5, -0.5, 0.25, eng::Ease::Linear);
  co_await eng::waitFor(shrink);
}

std::shared_ptr<InventoryBar> loadInventoryBar(Environment& env, const InventoryBarDef& def) {
  auto b = env.add(Element::make<InventoryBar>());
  b->wolf_ = def.wolf;
  b->setLoc(def.x, def.y);
  b->bar = menu::picture(env, def.layer, "gameplay2", SD_GAMEPLAY2_INVENTORY_BAR, 0, 0, 3, b, true);
  b->bar->setScl(21, 1);
  for (int k = 0; k < InventoryBar::kSlots; ++k) {
    const auto i = static_cast<std::size_t>(k);
    b->icons[i] = menu::picture(env, def.layer, "gameplay", kSlotKinds[i].icon, k * kSlotStep - 256, 0, 4, b);
    b->icons[i]->setColor(1, 1, 1, 1);
    b->digits[i] = menu::picture(env, def.layer, "gameplay", 0, k * kSlotStep - 232, -28, 5, b);
    b->digits[i]->setScl(0.75, 0.75);
    b->drawDigit(k);
  }
  // Taken at load so that the items already owned do not make the first `update` bounce.
  b->takeSnapshot();
  b->hop_ = sound(env, "resources/sound/Wolf_Hop_3.L.wav", 0.5);
  b->use_ = sound(env, "resources/sound/Power_Up_5.L.wav");
  b->giveBack_ = sound(env, "resources/sound/Power_Up_4.L.wav");
  b->poof_ = sound(env, "resources/sound/Poof_2.L.wav");

  // The machine is made but not started: the bar rests hidden until toggled.
  std::weak_ptr<InventoryBar> weak = b;
  b->machine_ = makeStateMachine(env);
  b->hiddenState_ = b->machine_->newState();
  // The scripts hold the bar weakly: the bar owns the machine and its states, and a strong pointer
  // here would close a ring that keeps them all alive.
  b->hiddenState_->script([weak]() -> eng::Task<> {
    if (auto bar = weak.lock()) bar->hidden = true;
    co_return;
  });
  b->shownState_ = b->machine_->newState();
  b->shownState_->script([weak]() -> eng::Task<> {
    if (auto bar = weak.lock()) bar->hidden = false;
    co_return;
  });
  b->slideIn_ = b->machine_->newState();
  b->slideIn_->script([weak] { return InventoryBar::slide(weak, true); });
  b->slideOut_ = b->machine_->newState();
  b->slideOut_->script([weak] { return InventoryBar::slide(weak, false); });
  b->bounce_ = b->machine_->newState<int>();
  b->bounce_->script([weak](int slot) { return InventoryBar::bounce(weak, slot); });
  return b;
}

lua::Value inventoryBarHandle(const std::shared_ptr<InventoryBar>& bar) {
  return lua::Value(lua::Handle::of(kInventoryBarTag, bar));
}

std::shared_ptr<InventoryBar> inventoryBarOf(const lua::Value& v) {
  // The kind is checked first, so a value that is no handle gives null.
  if (v.kind() != lua::Value::Kind::Handle) return nullptr;
  return v.asHandle().as<InventoryBar>(kInventoryBarTag);
}

namespace {
const bool registered = [] {
  // gameplay-hud-inventory(layer, x, y, wolf): the bar and its bar button.
  Registry::instance().addRig("gameplay-hud-inventory", [](Environment& env, const Args& a) -> Results {
    InventoryBarDef d;
    d.layer = menu::layerArg(a, 0);
    d.x = menu::numberArg(a, 1);
    d.y = menu::numberArg(a, 2);
    if (a.size() > 3) d.wolf = wolfOf(a[3]);
    auto bar = loadInventoryBar(env, d);
    // Two results: the bar's own handle, then its background sprite as a plain sprite handle,
    // which the caller can use as a button.
    return {inventoryBarHandle(bar), lua::Value(lua::Handle::of(content::kSprite, bar->bar))};
  });
  return true;
}();
}  // namespace

}  // namespace game
