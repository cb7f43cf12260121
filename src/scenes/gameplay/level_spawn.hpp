#pragma once
// The level map's part of the gameplay scene's set-up: the small level's object map, the object
// pass (anchors, boundaries, terrain, gems), the tile pass (every marked cell's rig, with the
// settings of the map object on its cell), the start cannon, and the floor, walls and bounds.
#include <memory>

namespace game {

class GameplayScene;
class LevelObject;

// Steps 20 to 22 of the set-up. A map without a cannon of id 1 raises, naming the map.
void spawnLevel(GameplayScene& scene);
// Step 25: the camera bounds and the frame of boundaries (kill walls in small levels).
void buildLevelFrame(GameplayScene& scene);
// The first cannon of the list whose id is 1; nullptr when there is none.
std::shared_ptr<LevelObject> startCannon(GameplayScene& scene);

}  // namespace game
