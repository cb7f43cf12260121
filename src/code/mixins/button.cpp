/*
 * Turns the touch of each frame into calls of the button's callbacks. run repeats forever: wait a
 * frame, then poll, which places the touch through locate and awaits the callbacks in turn, so a
 * waiting callback also holds up the polling. pressed_ and last_ carry a press from frame to
 * frame, telling its first frame from later ones.
 */
#include "code/mixins/button.hpp"

#include "code/elements/element.hpp"

namespace game {

std::pair<std::pair<double, double>, bool> ButtonBehaviour::locate(const TouchState& t) const {
  auto w = hooks_.toWorld ? hooks_.toWorld(t.x, t.y) : std::nullopt;
  if (!w) return {{t.x, t.y}, false};
  return {*w, hooks_.inside && hooks_.inside(w->first, w->second)};
}

eng::Task<> ButtonBehaviour::poll() {
  if (!enabled_ || !hooks_.touch) co_return;
  // Each callback is copied before it runs: it may replace itself or disarm the button while it
  // waits, and its coroutine refers to the function object.
  const TouchState t = hooks_.touch();
  if (t.wentDown) {
    auto [p, in] = locate(t);
    if (in && onClick_) {
      auto fn = onClick_;
      co_await fn(*owner_, p.first, p.second);
    }
  }
  if (t.isDown) {
    auto [p, in] = locate(t);
    last_ = p;
    if (in) {
      const bool first = !pressed_;
      pressed_ = true;
      if (auto fn = first ? down_ : hold_) co_await fn(*owner_, p.first, p.second);
    } else if (noClick_) {
      auto fn = noClick_;
      co_await fn(*owner_, p.first, p.second);
    }
  } else {
    // A release is judged at the last held position, not at this frame's: a press that slid off
    // before lifting gives no click-up.
    const bool released = pressed_ && last_ && hooks_.inside && hooks_.inside(last_->first, last_->second);
    pressed_ = false;
    if (released && up_) {
      auto fn = up_;
      const auto at = *last_;
      std::shared_ptr<void> data;
      if (hooks_.data) data = hooks_.data();
      co_await fn(*owner_, at.first, at.second, data);
    }
  }
}

eng::Task<> ButtonBehaviour::run() {
  for (;;) {
    co_await eng::nextFrame();
    co_await poll();
  }
}

void ButtonBehaviour::disarm() {
  down_ = hold_ = noClick_ = onClick_ = nullptr;
  up_ = nullptr;
  enabled_ = false;
}

}  // namespace game
