#include "engine/clock.hpp"

#include <algorithm>

namespace eng {

int Clock::stepsForFrame(double realDelta) {
  const bool reset = resetPending_;
  resetPending_ = false;
  if (mode_ == StepMode::Variable) {
    // After a reset request the long frame counts as one ordinary frame.
    step_ = (reset || !realTime_) ? 1.0 / 60.0 : std::clamp(realDelta, 0.0, kMaxVariableStep);
    return 1;
  }
  step_ = mode_ == StepMode::Fixed30 ? 1.0 / 30.0 : 1.0 / 60.0;
  if (!realTime_) return 1;
  if (reset) {
    accumulator_ = 0;
    return 1;
  }
  accumulator_ += std::max(0.0, realDelta);
  int n = static_cast<int>(accumulator_ / step_);
  n = std::clamp(n, 0, kMaxCatchUpSteps);
  accumulator_ -= n * step_;
  if (accumulator_ > step_) accumulator_ = 0;  // too far behind: drop the rest
  return n;
}

void Clock::advance() {
  elapsed_ += step_;
  ++frame_;
}

}  // namespace eng
