#include "code/elements/element.hpp"

#include <map>

namespace game {
namespace {
std::map<std::string, std::size_t, std::less<>>& counts() {
  static std::map<std::string, std::size_t, std::less<>> c;
  return c;
}
std::size_t g_total = 0;
}  // namespace

Element::Element(std::string kind) : kind_(std::move(kind)) {
  ++counts()[kind_];
  ++g_total;
}

Element::~Element() {
  --counts()[kind_];
  --g_total;
}

void Element::cleanUp() {
  // Keep the element alive while its parts run (a part may drop the last other reference).
  auto keep = self_.lock();
  // Index loop: a part may add parts (they run from the next clean-up on).
  const std::size_t n = parts_.size();
  for (std::size_t i = 0; i < n && i < parts_.size(); ++i) {
    auto part = parts_[i];
    part();
  }
}

void Element::addCleanUpPart(std::function<void()> part) { parts_.push_back(std::move(part)); }

std::size_t Element::liveCount(std::string_view kind) {
  auto it = counts().find(kind);
  return it == counts().end() ? 0 : it->second;
}

std::size_t Element::liveTotal() { return g_total; }

std::map<std::string, std::size_t, std::less<>> Element::liveByKind() { return counts(); }

}  // namespace game
