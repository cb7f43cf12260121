/*
 * Builds the shared generator at its first use and keeps it until exit.
 */
#include "code/util/random.hpp"

namespace game {
Random& Random::instance() {
  static Random r;
  return r;
}
}  // namespace game
