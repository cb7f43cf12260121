#pragma once
// The level's end, after the play machine's END state has stopped the level: the success popup's
// breakdown with the level's result record, or the failure popup, and then the player's choice,
// polled on each release while the scene is current: back to the world map, replay in place, the
// shop, or a share of the result for a coin reward.
#include <memory>

#include "engine/task.hpp"

namespace game {

class GameplayScene;
struct LevelResultRecord;

// The record of the won level: the scene's play counts, the launch's world and node, and the
// node's best before this play.
std::shared_ptr<LevelResultRecord> buildLevelResult(const GameplayScene& scene);

// Runs until the player leaves (the scene raises EVENT_WIN or EVENT_LOSE) or replays.
eng::Task<> runLevelEnd(std::weak_ptr<GameplayScene> scene, bool win);

}  // namespace game
