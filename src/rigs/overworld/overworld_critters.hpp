#pragma once
// The creatures that drift about a world map for as long as it lives (`overworld-bats` in the
// cave, `overworld-bees` in the forest): a group that wanders by random rests, glides and darts,
// carrying the creature sprite, which the rig hands back.
#include <memory>

#include "code/kinds/group.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/state_machine.hpp"

namespace game {

class Environment;
class Layer;

enum class CritterKind { Bat, Bee };

struct CritterDef {
  std::shared_ptr<Layer> layer;
  double x = 0, y = 0;  // the spawn point, map units
  CritterKind kind = CritterKind::Bee;
};

class Critter : public Group {
 public:
  std::shared_ptr<Sprite> creature;
  std::shared_ptr<StateMachine> machine;
};

std::shared_ptr<Critter> loadCritter(Environment& env, const CritterDef& def);

}  // namespace game
