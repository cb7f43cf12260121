#pragma once
// What a fake bridge was asked, in order: each call's name and its arguments as text. Tests read
// it to check what the game asked of a service.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct BridgeCall {
  std::string name;
  std::vector<std::string> args;
};

class CallLog {
 public:
  void record(std::string name, std::vector<std::string> args = {}) {
    calls_.push_back({std::move(name), std::move(args)});
  }
  const std::vector<BridgeCall>& all() const { return calls_; }
  std::size_t count(std::string_view name) const {
    std::size_t n = 0;
    for (const auto& c : calls_) n += c.name == name;
    return n;
  }
  // The last call of that name, or nullptr.
  const BridgeCall* last(std::string_view name) const {
    for (auto it = calls_.rbegin(); it != calls_.rend(); ++it)
      if (it->name == name) return &*it;
    return nullptr;
  }
  void clear() { calls_.clear(); }

 private:
  std::vector<BridgeCall> calls_;
};

// Base of the fakes: the presence switch and the call log.
struct FakeBridge {
  explicit FakeBridge(bool isPresent) : present(isPresent) {}
  bool present;
  CallLog calls;
};

}  // namespace eng
