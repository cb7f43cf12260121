#pragma once
// The map pigs of the three mansions (`overworld-strawpig`, `overworld-stickpig`,
// `overworld-brickpig`): hidden until the map casts them in one of two short films — `taunt`, in
// which the pig shows up beside a mansion, jeers and goes in, and `flee`, in which it is thrown out
// of a collapsed mansion, lands, runs off and, given a destination, runs in to the next mansion.
#include <array>
#include <memory>
#include <optional>

#include "code/kinds/group.hpp"
#include "code/kinds/sound.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/state_machine.hpp"
#include "engine/transform.hpp"

namespace game {

class Environment;
class Layer;

enum class PigKind { Straw, Stick, Brick };

struct MapPigDef {
  std::shared_ptr<Layer> layer;
  std::shared_ptr<eng::Transform> camera;  // moved only by a flight that follows
  PigKind kind = PigKind::Straw;
};

class MapPig : public Group {
 public:
  void taunt(double x, double y);
  void flee(double fromX, double fromY, std::optional<eng::Vec2> to, bool followCamera);

  PigKind kind = PigKind::Straw;
  std::shared_ptr<Sprite> pig, shadow, drift;  // drift: the straw pig's only
  std::shared_ptr<Sound> walkSound, landSound, jeerSound;
  std::shared_ptr<eng::Transform> camera;
  std::shared_ptr<StateMachine> machine;
  std::shared_ptr<StateOf<double, double>> tauntState;  // where the pig jeers
  // From where, to where (none: off the map), and whether the camera follows.
  std::shared_ptr<StateOf<double, double, std::optional<eng::Vec2>, bool>> fleeState;
  Environment* env = nullptr;
};

std::shared_ptr<MapPig> loadMapPig(Environment& env, const MapPigDef& def);

}  // namespace game
