#pragma once
// Button: a sprite that answers touches through callbacks. Each button polls the one touch on its
// own thread, once per frame, starting one frame after it was made; overlapping buttons all answer,
// so a covered scene switches its buttons off.
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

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
  // Callbacks are coroutines run on the button's own thread: one may wait (a press tween, then a
  // scene change), and polling goes on once it returns. The thread belongs to the button's scene,
  // so a callback still waiting when the scene is cleaned up ends with it, and so does a thread it
  // starts through its scene's environment (makeThread). Plain functions are taken too.
  using Callback = std::function<eng::Task<>(Element&, double x, double y)>;
  // The click-up callback also gets the element's `data`.
  using UpCallback = std::function<eng::Task<>(Element&, double x, double y, const std::shared_ptr<void>& data)>;

  struct Hooks {
    std::function<TouchState()> touch;
    // Window pixels to world coordinates of the element's layer; nullopt when it has no layer.
    std::function<std::optional<std::pair<double, double>>(double, double)> toWorld;
    std::function<bool(double, double)> inside;  // world coordinates
    // The element's `data`, given to the click-up callback.
    std::function<std::shared_ptr<void>()> data;
  };

  ButtonBehaviour(Element& owner, Hooks hooks) : owner_(&owner), hooks_(std::move(hooks)) {}

  template <class F>
  void setClickDownCallback(F f) {
    down_ = callback(std::move(f));
  }
  template <class F>
  void setClickHoldCallback(F f) {
    hold_ = callback(std::move(f));
  }
  template <class F>
  void setClickUpCallback(F f) {
    up_ = upCallback(std::move(f));
  }
  template <class F>
  void setNoClickCallback(F f) {
    noClick_ = callback(std::move(f));
  }
  template <class F>
  void setOnClickCallback(F f) {
    onClick_ = callback(std::move(f));
  }
  void setClickEnabled(bool on) { enabled_ = on; }
  bool isClickEnabled() const { return enabled_; }

  // One frame of polling, callbacks included (the thread body awaits it after each yield).
  eng::Task<> poll();
  // The thread body: yield, poll, forever.
  eng::Task<> run();
  // The clean-up part: forgets the callbacks and the enabled state.
  void disarm();

 private:
  // A plain function becomes a coroutine that calls it; the function is a parameter of the
  // coroutine, so it lives in the coroutine's frame.
  template <class F, class... A>
  static eng::Task<> callPlain(F f, A... args) {
    f(args...);
    co_return;
  }
  template <class F>
  static Callback callback(F f) {
    if constexpr (std::is_same_v<F, std::nullptr_t>) {
      return nullptr;
    } else if constexpr (std::is_same_v<std::invoke_result_t<F&, Element&, double, double>, eng::Task<>>) {
      return Callback(std::move(f));
    } else {
      return [f = std::move(f)](Element& e, double x, double y) { return callPlain<F, Element&>(f, e, x, y); };
    }
  }
  template <class F>
  static UpCallback upCallback(F f) {
    using Data = const std::shared_ptr<void>&;
    if constexpr (std::is_same_v<F, std::nullptr_t>) {
      return nullptr;
    } else if constexpr (std::is_invocable_v<F&, Element&, double, double, Data>) {
      if constexpr (std::is_same_v<std::invoke_result_t<F&, Element&, double, double, Data>, eng::Task<>>)
        return UpCallback(std::move(f));
      else
        return [f = std::move(f)](Element& e, double x, double y, Data d) {
          return callPlain<F, Element&, double, double, std::shared_ptr<void>>(f, e, x, y, d);
        };
    } else {
      // A callback without the data argument.
      auto c = callback(std::move(f));
      return [c = std::move(c)](Element& e, double x, double y, Data) { return c(e, x, y); };
    }
  }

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
