/*
 * Turns SDL key codes and input-script names into the same three keys, or nullopt.
 */
#include "engine/input/key.hpp"

#include <SDL.h>

namespace eng {

std::optional<Key> keyFromSdl(int sdlKeycode) {
  switch (sdlKeycode) {
    case SDLK_q: return Key::ZoomIn;
    case SDLK_a: return Key::ZoomOut;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return Key::Back;
    default: return std::nullopt;
  }
}

// Matching is exact and in lower case, so "Back" or "Q" gives nullopt.
std::optional<Key> keyFromName(std::string_view name) {
  if (name == "q") return Key::ZoomIn;
  if (name == "a") return Key::ZoomOut;
  if (name == "back" || name == "escape") return Key::Back;
  return std::nullopt;
}

}  // namespace eng
