/*
 * Keeps a row of power-up icons and moves them between the row and the wolf. Two lists refer to
 * each other by index: items_ holds the icons made since the last reset, used ones included,
 * slots_ holds the places of the row, and loaded_ names the item on the wolf. A watcher coroutine
 * turns releases into taps; a tap unloads the old item, loads the new one, waits for its flight
 * and closes the row. Between taps at most one slot is empty, and it is the last, which unload and
 * didFire count on.
 */
#include "rigs/gameplay/gameplay_hud_queue.hpp"

#include <cmath>

#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "code/elements/layer_element.hpp"
#include "code/elements/navigator.hpp"
#include "code/elements/registry.hpp"
#include "code/elements/scene.hpp"
#include "code/kinds/sound.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/thread.hpp"
#include "code/res/sprite_decks.hpp"
#include "code/util/random.hpp"
#include "engine/anim/seek_move.hpp"
#include "engine/gfx/quad_list_deck.hpp"
#include "engine/input/touch_sensor.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/level/gameplay_cannon.hpp"
#include "rigs/level/gameplay_level.hpp"
#include "rigs/level/level_rig_args.hpp"
#include "rigs/physics/physics_wolf.hpp"
#include "shell/constants/game_constants.hpp"

namespace game {
namespace {

constexpr const char* kPoofSound = "resources/sound/Poof_2.L.wav";
constexpr double kGrowGap = 0.075, kShrinkGap = 0.05;

// Keeps a release in a scene pushed on top, such as a shop, from reaching the queue. With no
// environment, navigator or scene to compare, the answer is true.
bool sceneIsCurrent(const std::weak_ptr<Environment>& env) {
  auto e = env.lock();
  auto* nav = ctx().nav.get();
  if (!e || !nav) return true;
  auto s = e->scene();
  return !s || nav->currentScene() == s;
}

// Two layers can have different views, so points pass between them through window coordinates.
// Without a layer or viewport the point comes back unchanged.
eng::Vec2 onLayer(const Layer* layer, eng::Vec2 window) {
  if (!layer || !layer->viewport()) return window;
  return layer->wndToWorld(window.x, window.y);
}

eng::Vec2 toWindow(const Layer* layer, eng::Vec2 world) {
  if (!layer || !layer->viewport()) return world;
  return layer->worldToWnd(world.x, world.y);
}

}  // namespace

const std::vector<QueuePowerUp>& queuePowerUps() {
  static const std::vector<QueuePowerUp> table = {
      {"fire", SD_GAMEPLAY_POWERUP_FLAME, POWER_FLAME},
      {"balloon", SD_GAMEPLAY_POWERUP_WINGS, POWER_FLOAT},
      {"bomb", SD_GAMEPLAY_POWERUP_BOMB, POWER_BOMB},
      {"multibomb", SD_GAMEPLAY_POWERUP_MULTIBOMB, POWER_MULTI_BOMB},
      {"powerball", SD_GAMEPLAY_POWERUP_BALL, POWER_BALL},
      {"teleport", SD_GAMEPLAY_POWERUP_POOF, POWER_POOF},
      {"rocket", SD_GAMEPLAY_POWERUP_ROCKET, POWER_ROCKET},
      {"steering", SD_GAMEPLAY_POWERUP_STEERING, POWER_STEERING},
  };
  return table;
}

const QueuePowerUp* findQueuePowerUp(const std::string& name) {
  for (const auto& p : queuePowerUps())
    if (name == p.name) return &p;
  return nullptr;
}

PowerUpQueue::PowerUpQueue() = default;

std::shared_ptr<Sprite> PowerUpQueue::makeIcon(const QueuePowerUp& p) {
  auto env = env_.lock();
  if (!env) return nullptr;
  auto icon = makeSpriteButton(*env);
  icon->setDeck(spriteDeck("gameplay"));
  icon->setIndex(p.icon);
  icon->setLayer(layer_);
  icon->setPriority(4);
  icon->setColor(1, 1, 1, 1);
  insertChild(icon);
  icon->setLoc(nextX_, 0);
  Item item;
  item.icon = icon;
  item.name = p.name;
  item.power = p.power;
  // Both indices are taken before the pushes, so they name the entries about to be added. They
  // drift apart once an item is fired: after three items with one used up, the new one is item 3
  // but sits in slot 2, at x = 144.
  item.slot = static_cast<int>(slots_.size());
  slots_.push_back({nextX_, 0, static_cast<int>(items_.size())});
  items_.push_back(std::move(item));
  nextX_ += kPlaceStep;
  return icon;
}

// The next place and loaded_ are cleared along with the lists, since both describe the old row;
// disabled_ stays as it was. An entry with an unknown name, or an amount of 0 or less, adds
// nothing.
void PowerUpQueue::reset(const std::vector<levels::QueueEntry>& list) {
  nextX_ = 0;
  auto env = env_.lock();
  for (auto& item : items_) {
    item.icon->setVisible(false);
    removeChild(item.icon.get());
    item.icon->cleanUp();
    // New icons replace these: they leave the level's container instead of piling up at restarts.
    if (env) item.icon->releaseFrom(*env);
  }
  items_.clear();
  slots_.clear();
  loaded_ = -1;
  for (const auto& entry : list)
    if (const QueuePowerUp* p = findQueuePowerUp(entry.powerup))
      for (int i = 0; i < entry.amount; ++i) makeIcon(*p);
}

std::shared_ptr<Sprite> PowerUpQueue::addItem(const std::optional<std::string>& name) {
  const QueuePowerUp* p = nullptr;
  if (name) {
    p = findQueuePowerUp(*name);
  } else {
    const auto& all = queuePowerUps();
    p = &all[static_cast<std::size_t>(Random::instance().randomInt(0, static_cast<std::int64_t>(all.size()) - 1))];
  }
  if (!p) return nullptr;
  auto icon = makeIcon(*p);
  // With an item loaded, the new icon lands behind the empty slot, and closing the gap makes the
  // hole the last slot again. With slots at 0 and 72, the second empty, the new icon starts at 144
  // and slides to 72.
  closeGap();
  closeGap();
  return icon;
}

int PowerUpQueue::getItemCount() const {
  int n = 0;
  for (const auto& item : items_) n += item.used ? 0 : 1;
  return n;
}

eng::Vec2 PowerUpQueue::iconPoint() const {
  auto c = cannon_.lock();
  return c ? c->getIconLoc() : eng::Vec2{};
}

void PowerUpQueue::setCannon(const std::shared_ptr<GameplayCannon>& cannon) {
  cannon_ = cannon;
  auto w = wolf_.lock();
  if (!w || !w->powerIcon || !cannon) return;
  const auto at = iconPoint();
  w->powerIcon->setLoc(at.x, at.y);
}

eng::Vec2 PowerUpQueue::hudPoint(double x, double y) const { return modelToWorld(x, y); }

void PowerUpQueue::sparkle(double x, double y, bool smoke) {
  auto env = env_.lock();
  auto* level = env ? gameplayLevelOf(*env) : nullptr;
  if (!level) return;
  // The effects are the level's shared ones, which the wolf bursts on its own layer as well.
  level->setEffectLayer("hud_sparkles", layer_);
  level->emitEffect("hud_sparkles", x, y);
  if (smoke) {
    level->setEffectLayer("balloon_pop_smoke", layer_);
    level->emitEffect("balloon_pop_smoke", x, y);
  }
}

// One pass carries a single hole to the end, because each move empties the next slot, which the
// loop visits next. With items 0, 1 and 2 at x = 0, 72 and 144 and item 0 loaded, item 1 slides to
// 0, item 2 to 72, and the slot at 144 is left empty. The bound i + 1 < size() also holds for an
// empty row, where size() - 1 would wrap around.
void PowerUpQueue::closeGap() {
  for (std::size_t i = 0; i + 1 < slots_.size(); ++i) {
    if (slots_[i].item >= 0) continue;
    Slot& next = slots_[i + 1];
    if (next.item < 0) continue;
    Item& item = items_[static_cast<std::size_t>(next.item)];
    eng::seekLoc(*ctx().actions, item.icon, slots_[i].x, slots_[i].y, kIconMove, eng::kDefaultEase);
    item.slot = static_cast<int>(i);
    slots_[i].item = next.item;
    next.item = -1;
  }
}

// The last slot must be empty, since its item is overwritten. load left the icon hidden at scale
// 0, so it can jump there unseen and grow back to 1.
void PowerUpQueue::unload(int k) {
  if (slots_.empty()) return;
  Item& item = items_[static_cast<std::size_t>(k)];
  Slot& last = slots_.back();
  item.slot = static_cast<int>(slots_.size()) - 1;
  last.item = k;
  item.icon->setLoc(last.x, last.y);
  const auto at = hudPoint(last.x, last.y);
  sparkle(at.x, at.y, true);
  if (poof_) poof_->play();
  item.icon->setVisible(true);
  eng::seekScl(*ctx().actions, item.icon, 1, 1, kIconMove, eng::kDefaultEase);
  if (loaded_ == k) loaded_ = -1;
  if (auto w = wolf_.lock()) {
    w->powerIcon->setScl(0, 0);
    w->powerIcon->setIndex(0);
    w->doPowerup(0);
  }
}

// Item k must still sit in a slot. Its own icon is only hidden; what flies is the wolf's power
// icon, given the same picture. The slot stays a hole until closeGap runs. When the wolf is gone
// the result is null and there is no flight to wait for.
std::shared_ptr<const eng::Waitable> PowerUpQueue::load(int k) {
  Item& item = items_[static_cast<std::size_t>(k)];
  const Slot from = slots_[static_cast<std::size_t>(item.slot)];
  slots_[static_cast<std::size_t>(item.slot)].item = -1;
  item.slot = -1;
  item.icon->setVisible(false);
  item.icon->setScl(0, 0);
  loaded_ = k;
  auto w = wolf_.lock();
  if (!w) return nullptr;
  auto& icon = *w->powerIcon;
  icon.setIndex(item.icon->index());
  icon.setScl(1, 1);
  icon.setVisible(true);
  w->doPowerup(item.power);
  // The power icon starts on the wolf's layer right under the slot the item left.
  const auto window = toWindow(layer_.get(), hudPoint(from.x, from.y));
  const auto start = onLayer(icon.getLayer().get(), window);
  icon.setLoc(start.x, start.y);
  if (poof_) poof_->play();
  const auto to = iconPoint();
  return eng::seekLoc(*ctx().actions, w->powerIcon, to.x, to.y, kIconMove, eng::kDefaultEase);
}

void PowerUpQueue::didFire() {
  auto w = wolf_.lock();
  if (w && w->power != 0 && loaded_ >= 0) {
    // The used item stays in items_, so the indices of the others remain valid. Its empty slot
    // leaves the row and the next place moves back one step: for three items, from 216 to 144.
    items_[static_cast<std::size_t>(loaded_)].used = true;
    if (!slots_.empty() && slots_.back().item < 0) slots_.pop_back();
    loaded_ = -1;
    nextX_ -= kPlaceStep;
  }
  // Any shot turns the queue off, with or without a power-up; pulseAll or setDisable(false) turns
  // it on again.
  disabled_ = true;
}

std::optional<eng::Vec2> PowerUpQueue::tapPoint(int k) const {
  if (k < 0 || k >= static_cast<int>(items_.size())) return std::nullopt;
  const Item& item = items_[static_cast<std::size_t>(k)];
  if (item.used || item.slot < 0) return std::nullopt;
  const Slot& s = slots_[static_cast<std::size_t>(item.slot)];
  return toWindow(layer_.get(), hudPoint(s.x, s.y));
}

std::vector<eng::ScriptedInput> PowerUpQueue::loadTouches(int k, std::uint64_t frame) const {
  const auto at = tapPoint(k);
  if (!at) return {};
  eng::ScriptedInput down, up;
  down.frame = frame;
  down.kind = eng::ScriptedInput::Kind::Down;
  up.frame = frame + 3;
  up.kind = eng::ScriptedInput::Kind::Up;
  down.x = up.x = at->x;
  down.y = up.y = at->y;
  return {down, up};
}

std::optional<int> PowerUpQueue::findWaiting(const std::string& name) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].name == name && !items_[i].used && items_[i].slot >= 0) return static_cast<int>(i);
  return std::nullopt;
}

// A tap on item k (-1: the power icon with nothing loaded).
eng::Task<> queueTap(std::weak_ptr<PowerUpQueue> weak, int k) {
  std::shared_ptr<const eng::Waitable> flight;
  {
    auto q = weak.lock();
    if (!q || k < 0 || k >= static_cast<int>(q->items_.size()) || q->items_[static_cast<std::size_t>(k)].used)
      co_return;
    if (k == q->loaded_) {
      q->unload(k);
      co_return;
    }
    // Unloading comes first, while the empty slot is still the last one; after load the hole is
    // where k sat, and unload could overwrite another item's slot. Say item 0 is loaded and items
    // 1 and 2 sit at 0 and 72: a tap on 1 returns item 0 to 144 and empties 0, and after the
    // flight items 2 and 0 slide to 0 and 72.
    if (q->loaded_ >= 0) q->unload(q->loaded_);
    flight = q->load(k);
    q->loading_ = true;
  }
  if (flight) co_await eng::waitFor(flight);
  // The queue was not held during the flight, so it may be gone.
  if (auto q = weak.lock()) {
    q->loading_ = false;
    q->closeGap();
  }
}

// Every frame: while the wolf sits in a cannon and the queue is enabled, the icons are white and
// a release on one of them (or on the wolf's power icon) is a tap; otherwise they are grey.
eng::Task<> queueWatcher(std::weak_ptr<PowerUpQueue> weak) {
  for (;;) {
    co_await eng::nextFrame();
    std::vector<int> taps;
    {
      auto q = weak.lock();
      if (!q) co_return;
      auto w = q->wolf_.lock();
      if (!w || !w->isInCannon() || q->disabled_) {
        for (auto& item : q->items_) item.icon->setColor(0.5f, 0.5f, 0.5f, 1);
        continue;
      }
      auto* touch = ctx().touch;
      const bool released = touch && touch->up() && !q->pulsing_ && sceneIsCurrent(q->env_);
      for (auto& item : q->items_) item.icon->setColor(1, 1, 1, 1);
      if (released) {
        const auto h = onLayer(q->layer_.get(), touch->position());
        const auto wp = onLayer(w->powerIcon->getLayer().get(), touch->position());
        for (std::size_t i = 0; i < q->items_.size(); ++i)
          if (q->items_[i].icon->inside(h.x, h.y)) taps.push_back(static_cast<int>(i));
        // A tap on the power icon stands for its loaded item; with none loaded it does nothing.
        if (q->loaded_ >= 0 && w->powerIcon->inside(wp.x, wp.y)) taps.push_back(q->loaded_);
      }
    }
    // Taps are gathered above and run here, once the strong pointers are released. Each is
    // awaited, so no new touch is read until the flight has ended.
    for (int k : taps) co_await queueTap(weak, k);
  }
}

eng::Task<> queuePulse(std::weak_ptr<PowerUpQueue> weak) {
  std::vector<std::weak_ptr<Sprite>> icons;
  std::size_t count = 0;
  {
    auto q = weak.lock();
    if (!q) co_return;
    q->pulsing_ = true;
    q->disabled_ = false;
    count = q->items_.size();
    for (const auto& s : q->slots_)
      if (s.item >= 0) icons.push_back(q->items_[static_cast<std::size_t>(s.item)].icon);
  }
  // One pulse step on an icon: grow or shrink it, and with `burst` sparkles and the sound.
  auto step = [weak](const std::weak_ptr<Sprite>& icon, double scale, eng::Ease ease, bool burst) {
    std::shared_ptr<const eng::Waitable> seek;
    auto q = weak.lock();
    auto i = icon.lock();
    if (!q || !i) return seek;
    seek = eng::seekScl(*ctx().actions, i, scale, scale, PowerUpQueue::kPulseTime, ease);
    if (burst) {
      const auto at = i->modelToWorld(0, 0);
      q->sparkle(at.x, at.y, false);
      if (q->poof_) q->poof_->play();
    }
    return seek;
  };
  if (count > 1) {
    // The steps overlap: growing takes 0.15 s, but the next icon starts after 0.075 s. Three icons
    // start at 0, 0.075 and 0.15 s; the first begins to shrink at 0.225 s and the others follow
    // 0.05 s apart.
    for (const auto& icon : icons) {
      step(icon, PowerUpQueue::kPulseScale, eng::Ease::SoftEaseIn, true);
      co_await eng::waitSeconds(kGrowGap);
    }
    for (const auto& icon : icons) {
      step(icon, 1, eng::Ease::SoftEaseOut, false);
      co_await eng::waitSeconds(kShrinkGap);
    }
  } else if (count == 1 && !icons.empty()) {
    auto grow = step(icons.front(), PowerUpQueue::kPulseScale, eng::Ease::SoftEaseIn, true);
    if (grow) co_await eng::waitFor(grow);
    auto shrink = step(icons.front(), 1, eng::Ease::SoftEaseOut, false);
    if (shrink) co_await eng::waitFor(shrink);
  }
  if (auto q = weak.lock()) q->pulsing_ = false;
}

eng::Task<> PowerUpQueue::pulseAll() { return queuePulse(std::static_pointer_cast<PowerUpQueue>(self())); }

std::shared_ptr<PowerUpQueue> buildPowerUpQueue(Environment& env, const PowerUpQueueDef& def) {
  auto q = env.add(Element::make<PowerUpQueue>());
  q->env_ = env.weak_from_this();
  q->layer_ = def.layer;
  q->wolf_ = def.wolf;
  q->levelList = def.queue;
  q->decorateAsUIObject();
  q->setLoc(-420, 280);
  q->poof_ = makeSound(env, kPoofSound);
  if (auto* level = gameplayLevelOf(env)) {
    level->setEffectLayer("hud_sparkles", def.layer);
    level->setEffectLayer("balloon_pop_smoke", def.layer);
  }
  std::weak_ptr<PowerUpQueue> weak = q;
  if (def.wolf)
    def.wolf->setDidFireCallback([weak] {
      if (auto s = weak.lock()) s->didFire();
    });
  // disabled_ starts out true, so the watcher paints the row grey and takes no taps until the
  // queue is enabled.
  makeThread(env)->run(queueWatcher(weak));
  // Comes after env_ and layer_ are set, because makeIcon needs both.
  q->reset(def.queue);
  return q;
}

std::shared_ptr<PowerUpQueue> loadPowerUpQueue(Environment& env, const PowerUpQueueDef& def) {
  env.beginRig();
  return buildPowerUpQueue(env, def);
}

lua::Value powerUpQueueHandle(const std::shared_ptr<PowerUpQueue>& q) {
  return lua::Value(lua::Handle::of(kPowerUpQueueTag, q));
}

std::shared_ptr<PowerUpQueue> powerUpQueueOf(const lua::Value& v) {
  if (v.kind() != lua::Value::Kind::Handle) return nullptr;
  return v.asHandle().as<PowerUpQueue>(kPowerUpQueueTag);
}

namespace {

// A level definition's `queue` list as content gives it: entries up to the first hole, each a
// table with a `powerup` name and an `amount` (1 when absent).
std::vector<levels::QueueEntry> queueList(const lua::Value& v) {
  std::vector<levels::QueueEntry> out;
  if (!v.isTable()) return out;
  for (int i = 1;; ++i) {
    const lua::Value& e = v.at(i);
    if (!e.isTable()) break;
    const lua::Value name = e.field("powerup"), amount = e.field("amount");
    // An entry without a string name is skipped and the list goes on, whereas a missing table ends
    // it. Amounts are rounded down, so 2.9 gives two icons.
    if (!name.isString()) continue;
    levels::QueueEntry entry;
    entry.powerup = name.asString();
    entry.amount = amount.isNumber() ? static_cast<int>(std::floor(amount.asNumber())) : 1;
    out.push_back(std::move(entry));
  }
  return out;
}

const bool registered = [] {
  // gameplay-hud-queue(HUD layer, queue list, wolf, camera, fitter); the camera and fitter are not read.
  Registry::instance().addRig("gameplay-hud-queue", [](Environment& env, const Args& a) -> Results {
    PowerUpQueueDef d;
    // Missing arguments are accepted as no layer, an empty list or no wolf; without a wolf the
    // icons stay grey.
    d.layer = a.empty() ? nullptr : layerOf(a[0]);
    if (a.size() > 1) d.queue = queueList(a[1]);
    if (a.size() > 2) d.wolf = wolfOf(a[2]);
    return {powerUpQueueHandle(buildPowerUpQueue(env, d))};
  });
  return true;
}();

}  // namespace

}  // namespace game
