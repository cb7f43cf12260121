#pragma once
// Bit flags numbered from 1, kept in ordinary non-negative whole numbers (physics categories and
// masks, tile flip bits).
#include <cstdint>
#include <optional>

namespace game::bit {

inline double flag(int n) { return static_cast<double>(std::uint64_t{1} << (n - 1)); }

// Whether bit n is set in v; no value when either is missing.
inline std::optional<bool> isSet(std::optional<int> n, std::optional<double> v) {
  if (!n || !v) return std::nullopt;
  // A shift, not the remainder that says the same: contact rules ask this on every report.
  return ((static_cast<std::uint64_t>(*v) >> (*n - 1)) & 1) != 0;
}
inline bool isSet(int n, double v) { return *isSet(std::optional<int>(n), std::optional<double>(v)); }

inline double set(int n, double v = 0) { return isSet(n, v) ? v : v + flag(n); }
inline double clear(int n, double v) { return isSet(n, v) ? v - flag(n) : v; }

}  // namespace game::bit
