#pragma once
// The one place that includes OpenGL ES 3.0, and the bookkeeping of the current context: GL objects
// made under one context must not be deleted after it is gone or used under a new one.
#include <GLES3/gl3.h>

#include <cstdint>

namespace eng::gl {

// Increases each time a context is made; 0 while none exists.
std::uint64_t contextGeneration();
bool contextAlive();
void noteContextCreated();
void noteContextDestroyed();

}  // namespace eng::gl
