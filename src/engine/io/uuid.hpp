#pragma once
// Generated identifiers in the UUID form (version 4, "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx", lower
// case), such as the analytics session id.
#include <cstdint>
#include <functional>
#include <string>

namespace eng {

// From the operating system's random source.
std::string randomUuid();

// From a caller's generator (the game's seeded one, so a headless run repeats its ids); next gives
// 64 random bits per call and is called twice.
std::string makeUuid(const std::function<std::uint64_t()>& next);

}  // namespace eng
