#pragma once
// The world map's state machine: its eleven states, and the sequences they run (the lid reveal of
// newly opened nodes, a mansion's collapse, the yes/no dialog, the routes along the links).
#include <optional>

#include "scenes/overworld/scene_overworld.hpp"

namespace game {

// Makes the machine and its states on the scene (set-up step 19); `start` enters stEnter.
void makeOverworldStates(OverworldScene& s);

namespace overworld {
// A node itself, or for a waypoint the node its links lead on to when travelling in dir.
MapNodePtr resolveWaypoints(const OverworldScene& s, const MapNodePtr& n, std::optional<int> dir);
// The first leg of a trip to a tapped node (its anim set; the current direction updated when a
// link leads there), or none for a locked node or a waypoint.
MapNodePtr routeTo(OverworldScene& s, int id);
void updateArrow(OverworldScene& s, OverworldScene::Arrow& a, const std::optional<worlds::WorldLink>& link, int dir);
}  // namespace overworld

}  // namespace game
