#pragma once
// The splash ("scene-menu-splash"): the maker's logo, and EVENT_DONE one second after its file ran.
#include "code/elements/scene.hpp"
#include "shell/scene_events.hpp"

namespace game {

struct SplashScene : Scene {
  static constexpr int EVENT_DONE = events::SPLASH_DONE;
};

}  // namespace game
