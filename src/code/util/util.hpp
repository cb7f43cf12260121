#pragma once
// Small helpers shared by every part of the game: clamping, vectors, paths, waits and threads.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/scheduler.hpp"
#include "engine/task.hpp"

namespace game::util {

// max(min(v, hi), lo): when lo is above hi the result is lo.
inline double clamp(double v, double lo, double hi) { return std::max(std::min(v, hi), lo); }
inline double clampMax(double v, double m) { return std::min(v, m); }
inline double clampMin(double v, double m) { return std::max(v, m); }

inline bool isEven(double n) { return std::fmod(n, 2.0) == 0; }
inline bool isOdd(double n) { return !isEven(n); }

inline double magnitude(double x, double y) { return std::sqrt(x * x + y * y); }
// A zero vector gives not-a-number.
inline std::pair<double, double> normalize(double x, double y) {
  const double m = magnitude(x, y);
  return {x / m, y / m};
}
inline double getRotationFromVector(double x, double y) {
  auto [nx, ny] = normalize(x, y);
  if (std::isnan(nx) || std::isnan(ny)) return std::nan("");
  return std::atan2(ny, nx);
}
inline double radiansToDegrees(double r) { return r * 180.0 / std::numbers::pi; }
inline std::pair<double, double> lerp(double x0, double y0, double x1, double y1, double t) {
  return {x0 + (x1 - x0) * t, y0 + (y1 - y0) * t};
}

// The text after the last "/" (the whole path without one); no value for a path ending in "/".
std::optional<std::string> getFilenameFromPath(std::string_view path);
// The path up to and including the last "/"; "" without one.
std::string getFolderFromPath(std::string_view path);

bool fileExists(const std::string& path);

// Waits frame by frame while the action is busy; returns at once with none or a finished one.
eng::Task<> block(std::shared_ptr<const eng::Waitable> action);
// Yields at least once, until s seconds of simulated time have passed.
eng::Task<> waitSeconds(double s);

// Calls fn once, `seconds` of simulated time from now, from a timer in no container: nothing
// cancels it, and it runs even after the scene that asked for it is gone.
void callWithDelay(std::function<void()> fn, double seconds);

// A new engine thread, in no container, running the task.
std::shared_ptr<eng::Thread> runInThread(eng::Task<> task);

// Calls fn with the arguments when it is set; returns its result (or nothing).
template <class R, class... P, class... A>
auto safeCall(const std::function<R(P...)>& fn, A&&... args) {
  if constexpr (std::is_void_v<R>) {
    if (fn) fn(std::forward<A>(args)...);
  } else {
    return fn ? std::optional<R>(fn(std::forward<A>(args)...)) : std::optional<R>();
  }
}

}  // namespace game::util
