#pragma once
// The game's one random generator. Seeded from the clock at start, or from --seed so a headless run
// is reproducible. Content scripts' math.random draws from it too.
#include <cstdint>
#include <random>

namespace game {

class Random {
 public:
  static Random& instance();
  void seed(std::uint64_t s) { gen_.seed(s); }
  // Uniform in [0, 1).
  double uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(gen_); }
  // lo + (hi - lo) * u, u uniform in [0, 1).
  double randomFloat(double lo, double hi) { return lo + (hi - lo) * uniform(); }
  // A whole number from lo to hi, both included (lo when hi < lo).
  std::int64_t randomInt(std::int64_t lo, std::int64_t hi) {
    if (hi <= lo) return lo;
    return std::uniform_int_distribution<std::int64_t>(lo, hi)(gen_);
  }

 private:
  std::mt19937_64 gen_{0x5eed};
};

inline double randomFloat(double lo, double hi) { return Random::instance().randomFloat(lo, hi); }

}  // namespace game
