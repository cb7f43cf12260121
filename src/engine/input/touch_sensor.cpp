/*
 * Queues touch and key events and turns them into a state that holds for one step. The engine's
 * Input hook calls beginStep, which clears the one-step flags, moves due script events into
 * pending_, applies pending_ in order until an event has to wait, and then runs the back handler
 * if the back key was pressed. The query methods read the resulting touches_ and keys_ and change
 * nothing.
 */
#include "engine/input/touch_sensor.hpp"

#include <algorithm>

#include "engine/log.hpp"

namespace eng {

TouchSensor::TouchSensor(Engine& engine) : engine_(engine) {
  engine_.setService<TouchSensor>(this);
  hook_ = engine_.addHook(Phase::Input, [this](double) { beginStep(); });
}

// The hook captures this, so it must be removed before the sensor is gone. The service is cleared
// only if no other sensor has taken its place.
TouchSensor::~TouchSensor() {
  engine_.removeHook(hook_);
  if (engine_.service<TouchSensor>() == this) engine_.setService<TouchSensor>(nullptr);
}

// --- Snapshot ---

bool TouchSensor::down() const {
  return std::any_of(touches_.begin(), touches_.end(), [](const Touch& t) { return t.wentDown; });
}

bool TouchSensor::up() const {
  return std::any_of(touches_.begin(), touches_.end(), [](const Touch& t) { return t.released; });
}

bool TouchSensor::isDown() const { return heldCount() > 0; }

std::size_t TouchSensor::heldCount() const {
  return static_cast<std::size_t>(
      std::count_if(touches_.begin(), touches_.end(), [](const Touch& t) { return t.held; }));
}

// With no touch held, the last one used still answers; beginStep keeps its entry for that. The
// result is null until a first touch event has been applied.
const TouchSensor::Touch* TouchSensor::primary() const {
  for (const auto& t : touches_)
    if (t.held) return &t;
  return touch(lastTouchId_);
}

Vec2 TouchSensor::position() const {
  const Touch* p = primary();
  return p ? p->pos : Vec2{};
}

int TouchSensor::tapCount() const {
  const Touch* p = primary();
  return p ? p->tapCount : 1;
}

std::vector<int> TouchSensor::activeTouches() const {
  std::vector<int> ids;
  for (const auto& t : touches_)
    if (t.held) ids.push_back(t.id);
  return ids;
}

const TouchSensor::Touch* TouchSensor::touch(int id) const {
  for (const auto& t : touches_)
    if (t.id == id) return &t;
  return nullptr;
}

TouchSensor::Touch* TouchSensor::find(int id) {
  for (auto& t : touches_)
    if (t.id == id) return &t;
  return nullptr;
}

bool TouchSensor::keyPressed(Key k) const { return keys_[static_cast<std::size_t>(k)].pressed; }
bool TouchSensor::keyHeld(Key k) const { return keys_[static_cast<std::size_t>(k)].held; }

bool TouchSensor::pressBack() {
  if (!backHandler_) return false;
  auto handler = backHandler_;  // copy: the handler may install another one
  return handler();
}

// --- Feeding ---

void TouchSensor::queueTouch(const TouchEvent& event) { pending_.push_back({event, std::nullopt}); }
void TouchSensor::queueKeyDown(Key k) { pending_.push_back({std::nullopt, KeyEvent{k, KeyEvent::Kind::Down}}); }
void TouchSensor::queueKeyUp(Key k) { pending_.push_back({std::nullopt, KeyEvent{k, KeyEvent::Kind::Up}}); }
void TouchSensor::queueKeyPress(Key k) { pending_.push_back({std::nullopt, KeyEvent{k, KeyEvent::Kind::Press}}); }

void TouchSensor::queueScript(const std::vector<ScriptedInput>& script) {
  script_.insert(script_.end(), script.begin(), script.end());
  // The sort must be stable: a down and an up of the same frame have to stay in that order.
  std::stable_sort(script_.begin(), script_.end(),
                   [](const ScriptedInput& a, const ScriptedInput& b) { return a.frame < b.frame; });
}

// Between steps step_ is already the next one to run, so a wait of frame 5 counts as waiting once
// step 5 has tried it and step_ is 6.
bool TouchSensor::scriptWaiting() const {
  return !script_.empty() && script_.front().kind == ScriptedInput::Kind::WaitReady && script_.front().frame < step_;
}

void TouchSensor::takeScriptedEvents() {
  std::size_t n = 0;
  for (; n < script_.size() && script_[n].frame <= step_; ++n) {
    const ScriptedInput& s = script_[n];
    if (s.kind == ScriptedInput::Kind::WaitReady) {
      if (readyCheck_ && readyCheck_()) {
        // What follows keeps its spacing, delayed by the steps the wait lasted.
        const std::uint64_t late = step_ - s.frame;
        // A wait of frame 10 answered in step 14 is 4 late, so an event of frame 12 moves to 16.
        // Shifting the whole tail alike keeps script_ sorted.
        for (std::size_t k = n + 1; k < script_.size(); ++k) script_[k].frame += late;
        continue;
      }
      // Not ready: this wait and everything after it stay queued for the next step.
      break;
    }
    if (s.kind == ScriptedInput::Kind::Key) {
      if (auto k = keyFromName(s.key))
        queueKeyPress(*k);
      else
        logLine("input: unknown key '" + s.key + "' in the input script");
      continue;
    }
    TouchEvent e;
    e.kind = s.kind == ScriptedInput::Kind::Down ? TouchEvent::Kind::Down
             : s.kind == ScriptedInput::Kind::Up ? TouchEvent::Kind::Up
                                                 : TouchEvent::Kind::Move;
    e.id = kMouseTouchId;
    e.x = s.x;
    e.y = s.y;
    queueTouch(e);
  }
  script_.erase(script_.begin(), script_.begin() + static_cast<std::ptrdiff_t>(n));
}

// --- The step ---

void TouchSensor::beginStep() {
  // Forget the touches lifted before this step, but keep the last one for its position.
  std::erase_if(touches_, [this](const Touch& t) { return !t.held && t.id != lastTouchId_; });
  for (auto& t : touches_) t.wentDown = t.released = false;
  for (auto& k : keys_) k.pressed = false;

  takeScriptedEvents();
  while (!pending_.empty()) {
    const Pending& p = pending_.front();
    if (p.touch && !applyTouch(*p.touch)) break;  // it and all later events wait for the next step
    if (p.key) applyKey(*p.key);
    pending_.pop_front();
  }
  // Counted only after the events are applied, so script frame N is compared with step_ == N
  // above.
  ++step_;

  if (keyPressed(Key::Back) && hasBackKey_) pressBack();
}

// Returns false to leave the event queued. If down, up and down of one finger arrive together, the
// first applies in this step, the up in the next because wentDown is set now, and the second down
// in the step after that because released is set by then.
bool TouchSensor::applyTouch(const TouchEvent& e) {
  Touch* t = find(e.id);
  switch (e.kind) {
    case TouchEvent::Kind::Down:
      if (t && (t->wentDown || t->released)) return false;
      if (!t || !t->held) {
        // True takes the event off the queue. False could block the queue for good, as the release
        // that frees a place may be waiting behind it.
        if (heldCount() >= kMaxHeldTouches) return true;  // a third finger: ignored
        if (!t) {
          touches_.push_back({});
          t = &touches_.back();
          t->id = e.id;
        }
        t->held = t->wentDown = true;
      }
      break;
    case TouchEvent::Kind::Up:
      if (!t) return true;
      if (t->held) {
        if (t->wentDown) return false;
        t->held = false;
        t->released = true;
      }
      break;
    case TouchEvent::Kind::Move:
      if (!t) {
        touches_.push_back({});
        t = &touches_.back();
        t->id = e.id;
      }
      break;
  }
  t->pos = {e.x, e.y};
  t->tapCount = e.tapCount;
  lastTouchId_ = e.id;
  return true;
}

// A repeated Down while held does not press again, and a Down and Up in one step still leave
// pressed set for that step. Press never sets held, so scripted keys are not held.
void TouchSensor::applyKey(const KeyEvent& e) {
  KeyState& k = keys_[static_cast<std::size_t>(e.key)];
  switch (e.kind) {
    case KeyEvent::Kind::Down:
      if (!k.held) k.pressed = true;
      k.held = true;
      break;
    case KeyEvent::Kind::Up: k.held = false; break;
    case KeyEvent::Kind::Press: k.pressed = true; break;
  }
}

}  // namespace eng
