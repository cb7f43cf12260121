#pragma once
// EventPublisher: named events (numbers the owner defines) with listeners kept in registration
// order. There is no removal; clean-up of the owner drops the listeners.
#include <functional>
#include <utility>
#include <vector>

namespace game {

class EventPublisher {
 public:
  void setListener(int event, std::function<void()> fn) { listeners_.emplace_back(event, std::move(fn)); }
  // Calls every listener of the event, in registration order.
  void publish(int event) {
    const std::size_t n = listeners_.size();
    for (std::size_t i = 0; i < n && i < listeners_.size(); ++i)
      if (listeners_[i].first == event && listeners_[i].second) {
        auto fn = listeners_[i].second;  // a listener may add listeners
        fn();
      }
  }
  void clearListeners() { listeners_.clear(); }

 private:
  std::vector<std::pair<int, std::function<void()>>> listeners_;
};

}  // namespace game
