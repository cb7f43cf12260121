#pragma once
// Button: a sprite that answers touches through callbacks. Each button polls the one touch on its
// own thread, once per frame, starting one frame after it was made; overlapping buttons all answer,
// so a covered scene switches its buttons off.
#include <functional>
#include <memory>
#include <optional>

#include "engine/task.hpp"

namespace game {

class Element;

// What a button reads each frame.
struct TouchState {
  bool wentDown = false;  // went down in this frame
  bool isDown = false;    // held (including a touch that went down in this frame)
  double x = 0, y = 0;    // window pixels
};

class ButtonBehaviour {
 public:
  using Callback = std::function<void(Element&, double x, double y)>;
  using UpCallback = std::function<void(Element&, double x, double y)>;

  struct Hooks {
    std::function<TouchState()> touch;
    // Window pixels to world coordinates of the element's layer; nullopt when it has no layer.
    std::function<std::optional<std::pair<double, double>>(double, double)> toWorld;
    std::function<bool(double, double)> inside;  // world coordinates
  };

  ButtonBehaviour(Element& owner, Hooks hooks) : owner_(&owner), hooks_(std::move(hooks)) {}

  void setClickDownCallback(Callback f) { down_ = std::move(f); }
  void setClickHoldCallback(Callback f) { hold_ = std::move(f); }
  void setClickUpCallback(UpCallback f) { up_ = std::move(f); }
  void setNoClickCallback(Callback f) { noClick_ = std::move(f); }
  void setOnClickCallback(Callback f) { onClick_ = std::move(f); }
  void setClickEnabled(bool on) { enabled_ = on; }
  bool isClickEnabled() const { return enabled_; }

  // One frame of polling (the thread body calls it after each yield).
  void poll();
  // The thread body: yield, poll, forever.
  eng::Task<> run();
  // The clean-up part: forgets the callbacks and the enabled state.
  void disarm();

 private:
  // The touch in world coordinates and whether it is inside; a button without a layer counts the
  // touch as outside.
  std::pair<std::pair<double, double>, bool> locate(const TouchState& t) const;

  Element* owner_;
  Hooks hooks_;
  Callback down_, hold_, noClick_, onClick_;
  UpCallback up_;
  bool enabled_ = true;
  bool pressed_ = false;
  std::optional<std::pair<double, double>> last_;
};

}  // namespace game
