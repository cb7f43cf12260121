#pragma once
// The map wolf (`overworld-wolf`): stands on the node the player is at, idles and blinks, drops in
// from the sky at a world's first visit, travels between nodes in five ways, shows its hungry pose
// before a level and taunts while a mansion falls. Its costume overlay follows the worn costume.
#include <memory>
#include <optional>
#include <string>

#include "code/kinds/group.hpp"
#include "code/kinds/sound.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/state_machine.hpp"
#include "engine/transform.hpp"

namespace game {

class Environment;
class Layer;

struct MapWolfDef {
  std::shared_ptr<Layer> layer;
  bool flyIn = false;  // start hidden and wait for newWorld
};

class MapWolf : public Group {
 public:
  // Where every piece rests, from the wolf's origin (the node it stands on).
  static constexpr double kRestY = 72;
  static constexpr double kWalkSpeed = 512;  // map units a second

  void newWorld();
  void idle();
  // From the group's current place to (x, y); a walk without a type.
  void move(double x, double y, std::optional<int> moveType = std::nullopt);
  void beginLevel();
  void intermission();
  bool inside(double x, double y) const;
  // The body's place in world coordinates, dy higher (32 when none is given).
  eng::Vec2 getCameraTargetLoc(double dy = 32) const;
  void changeCostume();

  // True from the start of a move until its end; no value before the first move.
  std::optional<bool> isMoving;

  std::shared_ptr<Sprite> body, overlay, shadow, blink, costumeBlink;
  std::shared_ptr<Sound> walkSound, hopSound, flipSound, hungrySound, landSound, bounceSound;
  std::shared_ptr<SoundVoice> voice;
  std::shared_ptr<StateMachine> machine;
  std::shared_ptr<State> flyInState, idleState, hungryState, intermissionState;
  std::shared_ptr<StateOf<double, double, int>> moveState;  // to where, and how (OVERWORLD_MOVE_TYPE_*)

  // The worn costume (`costume` of the game state, "normal" without one).
  std::string costume() const;
  bool plain() const { return costume() == "normal"; }
  // Plays the overlay's span of the named costume animation.
  void overlaySpan(const std::string& name);
  void setFacing(bool mirrored, bool overlayToo);
};

std::shared_ptr<MapWolf> loadMapWolf(Environment& env, const MapWolfDef& def);

}  // namespace game
