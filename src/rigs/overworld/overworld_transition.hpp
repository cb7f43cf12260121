#pragma once
// The iris (`overworld-transition`): a black frame whose opening widens from the wolf's node when
// the map comes up and narrows onto it when the wolf goes into a level, then fades the screen to
// black; it also fades to black on its own when the player leaves for another world.
#include <memory>
#include <optional>

#include "code/kinds/group.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/state_machine.hpp"

namespace game {

class Environment;
class Layer;

struct IrisDef {
  std::shared_ptr<Layer> layer;  // the map's top layer (screen units, origin at the centre)
};

class Iris : public Group {
 public:
  static constexpr double kClosedScale = 2.75, kOpenScale = 10;

  // The node the opening follows, in the coordinates of its layer (the map's object layer).
  void setNodeLoc(double x, double y, const std::shared_ptr<Layer>& nodeLayer);
  void holeOpen();
  void holeClose();
  void screenFade();
  // The node's horizontal place on this rig's layer; none without a node point.
  std::optional<double> nodeScreenX() const;

  std::shared_ptr<Sprite> frame, black;
  std::shared_ptr<Layer> layer;
  std::shared_ptr<StateMachine> machine;
  std::shared_ptr<State> follow, opening, closing, fading;

 private:
  std::optional<std::pair<double, double>> node_;
  std::weak_ptr<Layer> nodeLayer_;
};

std::shared_ptr<Iris> loadIris(Environment& env, const IrisDef& def);

}  // namespace game
