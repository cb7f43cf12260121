#include "engine/anim/timer.hpp"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {
// Wraps taken in one step at most, so a tiny span at a long step cannot stall the frame.
constexpr int kMaxPassesPerStep = 64;
// Slack so that n steps of 1/n s complete a span of 1 s despite rounding.
constexpr double kSlack = 1e-9;
}  // namespace

void Timer::setSpan(double start, double end) {
  start_ = std::min(start, end);
  end_ = std::max(start, end);
  explicitSpan_ = true;
}

double Timer::spanStart() const { return explicitSpan_ ? start_ : 0.0; }
double Timer::spanEnd() const { return explicitSpan_ ? end_ : defaultLength(); }

void Timer::setListener(TimerEvent e, std::function<void()> fn) {
  if (e == TimerEvent::Loop)
    onLoop_ = std::move(fn);
  else
    setFinishListener(std::move(fn));
}

void Timer::onStart() {
  const double a = spanStart(), b = spanEnd();
  time_ = std::clamp(time_, a, b);
  direction_ = reversed() ? -1 : 1;
  // A time at the far end of the direction of play begins again from the near end.
  if (direction_ > 0 && time_ >= b) time_ = a;
  if (direction_ < 0 && time_ <= a) time_ = b;
  loops_ = 0;
}

void Timer::step(double dt) {
  const double a = spanStart(), b = spanEnd();
  pieces_.clear();
  double remaining = dt * speed_;
  int passes = 0;
  bool ended = false;
  if (b - a <= 0) {
    // An empty span completes one pass per step.
    passes = 1;
    ended = once();
  } else {
    while (remaining > 0 && passes < kMaxPassesPerStep) {
      const double target = direction_ > 0 ? b : a;
      const double room = std::abs(target - time_);
      if (remaining < room - kSlack) {
        const double next = time_ + direction_ * remaining;
        pieces_.emplace_back(time_, next);
        time_ = next;
        break;
      }
      pieces_.emplace_back(time_, target);
      time_ = target;
      remaining = std::max(0.0, remaining - room);
      ++passes;
      if (once()) {
        ended = true;
        break;
      }
      if (mode_ == PlayMode::PingPong)
        direction_ = -direction_;
      else
        time_ = direction_ > 0 ? a : b;
    }
  }
  const auto run = runId();
  onAdvance(pieces_);
  if (runId() != run) return;  // an anim whose targets are gone stopped itself
  fireLoops(passes, ended);
}

void Timer::fireLoops(int n, bool ended) {
  // Stop as soon as a listener stops or restarts the timer.
  const auto self = shared_from_this();
  const auto run = runId();
  for (int i = 0; i < n; ++i) {
    ++loops_;
    if (onLoop_) {
      auto fn = onLoop_;
      fn();
      if (runId() != run) return;
    }
  }
  if (ended) finish();
}

}  // namespace eng
