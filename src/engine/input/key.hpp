#pragma once
// The few keys the game reads: two zoom keys of the play camera on desktop hosts, and the back key
// of the phone hosts.
//   ZoomIn   the "q" key (a closer view)
//   ZoomOut  the "a" key (a wider view)
//   Back     the hardware back button; Escape stands in for it where the host has one
#include <optional>
#include <string_view>

namespace eng {

enum class Key { ZoomIn, ZoomOut, Back, Count };

// The key of an SDL key code (SDL_Keycode), or nullopt for a key the game does not read.
std::optional<Key> keyFromSdl(int sdlKeycode);

// The key of an input-script name: "q", "a", "back" or "escape".
std::optional<Key> keyFromName(std::string_view name);

}  // namespace eng
