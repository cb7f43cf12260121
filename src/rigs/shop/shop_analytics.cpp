/*
 * Passes each event first to the running game's sink, when one is set, and then to the menu kit's
 * logger; without a running game only the logger gets it.
 */
#include "rigs/shop/shop_analytics.hpp"

#include "code/context.hpp"
#include "rigs/menu/menu_kit.hpp"

namespace game::shop {
namespace {
struct Watch {
  EventSink sink;
};
}  // namespace

void logEvent(const std::string& name, const std::optional<eng::Json>& data) {
  if (auto* c = GameContext::current()) {
    if (auto& sink = c->perGame<Watch>().sink) sink(name, data);
  }
  menu::logEvent(name, data);
}

void watchEvents(EventSink s) { ctx().perGame<Watch>().sink = std::move(s); }

}  // namespace game::shop
