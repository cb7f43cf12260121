#pragma once
// The analytics events of the shops and coin popups go through one place, which a test may
// watch: the sink gets every event before the analytics client does.
#include <functional>
#include <optional>
#include <string>

#include "engine/io/json.hpp"

namespace game::shop {

using EventSink = std::function<void(const std::string& name, const std::optional<eng::Json>& data)>;

// Sends the event to the analytics client (and to the watching sink, when one is set).
void logEvent(const std::string& name, const std::optional<eng::Json>& data = std::nullopt);
// Sets (or, with an empty function, removes) the sink that watches the running game's events; it
// goes with the game.
void watchEvents(EventSink sink);

}  // namespace game::shop
