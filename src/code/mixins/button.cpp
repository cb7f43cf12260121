#include "code/mixins/button.hpp"

#include "code/elements/element.hpp"

namespace game {

std::pair<std::pair<double, double>, bool> ButtonBehaviour::locate(const TouchState& t) const {
  auto w = hooks_.toWorld ? hooks_.toWorld(t.x, t.y) : std::nullopt;
  if (!w) return {{t.x, t.y}, false};
  return {*w, hooks_.inside && hooks_.inside(w->first, w->second)};
}

void ButtonBehaviour::poll() {
  if (!enabled_ || !hooks_.touch) return;
  const TouchState t = hooks_.touch();
  if (t.wentDown) {
    auto [p, in] = locate(t);
    if (in && onClick_) onClick_(*owner_, p.first, p.second);
  }
  if (t.isDown) {
    auto [p, in] = locate(t);
    last_ = p;
    if (in) {
      if (!pressed_) {
        if (down_) down_(*owner_, p.first, p.second);
      } else if (hold_) {
        hold_(*owner_, p.first, p.second);
      }
      pressed_ = true;
    } else if (noClick_) {
      noClick_(*owner_, p.first, p.second);
    }
  } else {
    if (pressed_ && last_ && hooks_.inside && hooks_.inside(last_->first, last_->second) && up_)
      up_(*owner_, last_->first, last_->second);
    pressed_ = false;
  }
}

eng::Task<> ButtonBehaviour::run() {
  for (;;) {
    co_await eng::nextFrame();
    poll();
  }
}

void ButtonBehaviour::disarm() {
  down_ = hold_ = noClick_ = onClick_ = nullptr;
  up_ = nullptr;
  enabled_ = false;
}

}  // namespace game
