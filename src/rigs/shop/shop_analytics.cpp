#include "rigs/shop/shop_analytics.hpp"

#include "rigs/menu/menu_kit.hpp"

namespace game::shop {
namespace {
EventSink& sink() {
  static EventSink s;
  return s;
}
}  // namespace

void logEvent(const std::string& name, const std::optional<eng::Json>& data) {
  if (sink()) sink()(name, data);
  menu::logEvent(name, data);
}

void watchEvents(EventSink s) { sink() = std::move(s); }

}  // namespace game::shop
