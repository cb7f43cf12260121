/*
 * Enables blending and sets the GL factors of the given mode; Add and Multiply leave the
 * destination's alpha unchanged.
 */
#include "engine/gfx/blend_mode.hpp"

#include "engine/gfx/internal/gl.hpp"

namespace eng {

void applyBlendMode(BlendMode mode) {
  glEnable(GL_BLEND);
  switch (mode) {
    // Premultiplied source colours need factor one: white at half coverage over black gives 0.5,
    // not 0.25.
    case BlendMode::Normal: glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
    case BlendMode::Add: glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE); break;
    case BlendMode::Multiply: glBlendFuncSeparate(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE); break;
  }
}

}  // namespace eng
