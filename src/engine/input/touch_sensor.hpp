#pragma once
// The touch sensor: one snapshot of the touches and keys per simulation step.
//
// Events are queued as they arrive (SDL events from the host, scripted events, test events) and are
// applied at the start of the step, in the Input phase. Every reader of a step then sees the same
// snapshot; reading never consumes anything.
//
// Rules of the snapshot:
//  - a touch that went down this step is also held this step (`down()` implies `isDown()`);
//  - a touch changes its held state at most once per step: a release that arrives in the step its
//    touch went down (a quick click), or a press in the step its touch was released, waits for the
//    next step together with every event queued after it, so every press is seen held at least once;
//  - at most two touches are held at a time (enough for a pinch); a third finger is ignored;
//  - the active touches are the held ones, oldest first: a released touch is not active;
//  - the position is in window pixels; on desktop hosts the mouse pointer is touch 1, tracked while
//    no button is held too, and its tap count is always 1;
//  - a key press counts in the step it arrives, once (key repeat is ignored).
//
// Scripted input: the events of frame N apply at the start of step N, steps counted from 0 for the
// first step after the sensor is made. Script touches are touch 1 with tap count 1.
//
// The back key: one handler at a time, called in the Input phase of a step in which the back key was
// pressed; it reports whether it handled the key. Only hosts that have a back key (set with
// setHasBackKey) deliver it; there Escape stands in for the hardware button.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "engine/engine.hpp"
#include "engine/host_options.hpp"
#include "engine/input/key.hpp"
#include "engine/transform.hpp"

union SDL_Event;

namespace eng {

struct TouchEvent {
  enum class Kind { Down, Move, Up };
  Kind kind = Kind::Down;
  int id = 1;
  double x = 0, y = 0;  // window pixels
  int tapCount = 1;
};

class TouchSensor {
 public:
  static constexpr int kMouseTouchId = 1;
  static constexpr std::size_t kMaxHeldTouches = 2;

  struct Touch {
    int id = 0;
    Vec2 pos;
    int tapCount = 1;
    bool held = false;      // down now (also in the step it went down)
    bool wentDown = false;  // went down this step
    bool released = false;  // was released this step
  };
  using BackHandler = std::function<bool()>;

  explicit TouchSensor(Engine& engine);
  ~TouchSensor();
  TouchSensor(const TouchSensor&) = delete;
  TouchSensor& operator=(const TouchSensor&) = delete;

  // --- The snapshot of the current step ---
  bool down() const;    // some touch went down this step
  bool up() const;      // some touch was released this step
  bool isDown() const;  // some touch is held
  bool hasTouches() const { return isDown(); }
  Vec2 position() const;                             // of the primary touch (the oldest held, else the last one)
  int tapCount() const;                              // of the primary touch
  std::vector<int> activeTouches() const;            // ids of the held touches, oldest first
  const Touch* touch(int id) const;                  // nullptr for a touch the sensor does not know
  bool keyPressed(Key k) const;                      // pressed this step
  bool keyHeld(Key k) const;                         // held now (only keys from the keyboard are ever held)
  std::uint64_t stepIndex() const { return step_; }  // the index of the next step to run

  // --- The back key ---
  void setHasBackKey(bool has) { hasBackKey_ = has; }
  bool hasBackKey() const { return hasBackKey_; }
  // Installs the one handler (replacing the one before); an empty function removes it.
  void setBackHandler(BackHandler handler) { backHandler_ = std::move(handler); }
  // Runs the handler now; false when there is none or it did not handle the key.
  bool pressBack();

  // --- Feeding ---
  // Mouse buttons and motion (as touch 1) and the keys of key.hpp; other events are ignored.
  void handleSdlEvent(const SDL_Event& event);
  void queueTouch(const TouchEvent& event);
  // A key that goes down (and stays held until queueKeyUp) or, with press, a single press.
  void queueKeyDown(Key k);
  void queueKeyUp(Key k);
  void queueKeyPress(Key k);
  // Adds scripted events; each applies at the start of the step of its frame (late ones at once).
  // A "wait ready" holds itself and every event after it until the ready check answers true at
  // the start of a step; the held events are then played as many steps later as the wait lasted.
  void queueScript(const std::vector<ScriptedInput>& script);
  // Whether the game is ready for the touch a script waits for (none installed: never ready).
  using ReadyCheck = std::function<bool()>;
  void setReadyCheck(ReadyCheck check) { readyCheck_ = std::move(check); }
  // A script's wait is holding the events after it.
  bool scriptWaiting() const;

 private:
  struct KeyEvent {
    Key key;
    enum class Kind { Down, Up, Press } kind;
  };
  struct Pending {
    std::optional<TouchEvent> touch;
    std::optional<KeyEvent> key;
  };
  struct KeyState {
    bool held = false;
    bool pressed = false;
  };

  void beginStep();
  void takeScriptedEvents();
  bool applyTouch(const TouchEvent& e);  // false: the event waits for the next step
  void applyKey(const KeyEvent& e);
  Touch* find(int id);
  const Touch* primary() const;
  std::size_t heldCount() const;

  Engine& engine_;
  Engine::HookId hook_ = 0;
  std::uint64_t step_ = 0;
  std::vector<Touch> touches_;  // in the order they went down; the pointer stays after release
  int lastTouchId_ = kMouseTouchId;
  std::array<KeyState, static_cast<std::size_t>(Key::Count)> keys_{};
  std::deque<Pending> pending_;
  std::vector<ScriptedInput> script_;  // sorted by frame, not yet applied
  unsigned mouseButtons_ = 0;
  bool hasBackKey_ = false;
  BackHandler backHandler_;
  ReadyCheck readyCheck_;
};

}  // namespace eng
