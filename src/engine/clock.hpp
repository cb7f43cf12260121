#pragma once
// Simulation clock. Simulated time advances by one step per simulation step. In the variable mode a
// frame is one step of the real time since the last frame (capped); in a fixed mode the step is
// constant and a windowed loop runs as many steps as real time asks (capped), while a headless loop
// runs exactly one step per frame so runs are reproducible.
#include <cstdint>

namespace eng {

enum class StepMode {
  Variable,  // the engine default
  Fixed30,   // 1/30 s steps (the frame-rate clamp)
  Fixed60,   // 1/60 s steps (headless host and tests)
};

class Clock {
 public:
  static constexpr double kMaxVariableStep = 0.1;
  static constexpr int kMaxCatchUpSteps = 4;

  void setMode(StepMode m) { mode_ = m; }
  StepMode mode() const { return mode_; }
  // Whether real time drives the number of steps (false: one step per frame).
  void setRealTime(bool on) { realTime_ = on; }

  // Simulated seconds since start.
  double elapsed() const { return elapsed_; }
  // The length of the current step.
  double step() const { return step_; }
  // Simulation steps taken since start.
  std::uint64_t frame() const { return frame_; }

  // Asks the next frame not to catch up on time lost in a long frame (a long load).
  void requestReset() { resetPending_ = true; }

  // How many steps the coming frame runs, given the wall time since the last frame.
  int stepsForFrame(double realDelta);
  // Takes one step.
  void advance();

 private:
  StepMode mode_ = StepMode::Variable;
  bool realTime_ = false;
  double elapsed_ = 0;
  double step_ = 1.0 / 60.0;
  double accumulator_ = 0;
  std::uint64_t frame_ = 0;
  bool resetPending_ = false;
};

}  // namespace eng
