#pragma once
// A timer runs its time through a span [start, end] of seconds at a speed factor, in a play mode:
//   Once         start to end, then it ends;
//   Reverse      end to start, then it ends;
//   Loop         start to end, again and again;
//   ReverseLoop  end to start, again and again;
//   PingPong     start to end, back to start, and so on.
// `start()` plays from the current time (kept within the span); a time already at the far end of
// the direction of play begins again from the near end. `stop()` leaves the time where it is.
//
// Listeners run from the Actions phase, between frames, after the step's attribute updates:
//   TimerEvent::Loop     each time a pass through the span completes (every wrap or turn, and the
//                        last pass of Once and Reverse too);
//   TimerEvent::EndSpan  when Once or Reverse reaches its end (the timer is then no longer busy).
#include <functional>
#include <utility>
#include <vector>

#include "engine/anim/action.hpp"

namespace eng {

enum class PlayMode { Once, Reverse, Loop, ReverseLoop, PingPong };
enum class TimerEvent { Loop, EndSpan };

class Timer : public Action {
 public:
  explicit Timer(ActionManager& manager) : Action(manager) {}

  // The span [0, length] or [start, end]. Without a span a timer's span is [0, 0]; an anim's is
  // [0, the length of its longest curve].
  void setSpan(double length) { setSpan(0.0, length); }
  void setSpan(double start, double end);
  double spanStart() const;
  double spanEnd() const;

  void setMode(PlayMode m) { mode_ = m; }
  PlayMode mode() const { return mode_; }
  // Rate factor (negative counts as 0).
  void setSpeed(double s) { speed_ = s < 0 ? 0 : s; }
  double speed() const { return speed_; }
  void setTime(double t) { time_ = t; }
  double time() const { return time_; }

  // Replaces the listener of that event (an empty function removes it).
  void setListener(TimerEvent e, std::function<void()> fn);

  // Passes completed since the last start.
  int loopCount() const { return loops_; }

 protected:
  // A stretch of time the step went through, in the order travelled (from may exceed to).
  using Piece = std::pair<double, double>;

  void onStart() override;
  void step(double dt) override;
  // The span end when none was set.
  virtual double defaultLength() const { return 0.0; }
  // Called after the time moved, with the stretches travelled in this step.
  virtual void onAdvance(const std::vector<Piece>& /*pieces*/) {}

 private:
  bool reversed() const { return mode_ == PlayMode::Reverse || mode_ == PlayMode::ReverseLoop; }
  bool once() const { return mode_ == PlayMode::Once || mode_ == PlayMode::Reverse; }
  void fireLoops(int n, bool ended);

  double start_ = 0, end_ = 0;
  bool explicitSpan_ = false;
  PlayMode mode_ = PlayMode::Once;
  double speed_ = 1.0;
  double time_ = 0;
  int direction_ = 1;
  int loops_ = 0;
  std::function<void()> onLoop_;
  std::vector<Piece> pieces_;  // reused every step
};

}  // namespace eng
