#pragma once
// The cannon themes: the nine rigs a level's cannon tiles spawn, floating (a barrel alone) or
// standing (a barrel on a stand), plain or in the art of the forest, the cave or the city. Each
// loads the core cannon with its deck and pictures, adds its stand sprites, and adjusts where the
// shots digit, the group and the power-up icon sit; the forest ones drop leaves at every shot.
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "rigs/level/gameplay_cannon.hpp"

namespace game {

struct CannonTheme {
  std::string_view rig;
  const char* deck;
  int barrel, pull, spring;      // pictures of the deck
  double barrelX, barrelY;       // the barrel's offset in the group
  std::optional<double> countY;  // the shots digit's height when not the core's 300
  int standBack, standFront;     // 0: no stand
  double drop;                   // how far a stand moves the group down at spawn
  bool leaves;                   // the scene's "leaves" effect at every shot
  bool returnsAnchor;            // the plain floating ones hand back the camera anchor too
};

const std::vector<CannonTheme>& cannonThemes();
const CannonTheme* findCannonTheme(std::string_view rig);

struct ThemedCannonDef {
  std::shared_ptr<Layer> layer;
  double x = 0, y = 0;  // the footprint's centre
  std::shared_ptr<CameraFitter> fitter;
};

// The core cannon with the theme's art and placement.
std::shared_ptr<GameplayCannon> loadThemedCannon(Environment& env, const CannonTheme& theme,
                                                 const ThemedCannonDef& def);

}  // namespace game
