/*
 * Keeps a counter that outlives each context, so the next context gets a number no earlier one
 * had.
 */
#include "engine/gfx/internal/gl.hpp"

namespace eng::gl {

namespace {
std::uint64_t generation = 0;
bool alive = false;
}  // namespace

std::uint64_t contextGeneration() { return alive ? generation : 0; }
bool contextAlive() { return alive; }
void noteContextCreated() {
  ++generation;
  alive = true;
}
void noteContextDestroyed() { alive = false; }

}  // namespace eng::gl
