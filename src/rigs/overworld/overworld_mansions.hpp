#pragma once
// The three mansions of a world map (`overworld-strawmansion`, `overworld-stickmansion`,
// `overworld-brickmansion`): one rig family, rows of one table. A mansion draws its house in the
// locked or the open look, opens and shuts its door for the pigs, and plays its collapse after its
// level was won, ending as rubble.
#include <array>
#include <memory>
#include <string>

#include "code/kinds/group.hpp"
#include "code/kinds/sound.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/state_machine.hpp"
#include "engine/anim/anim.hpp"
#include "engine/gfx/color.hpp"

namespace game {

class Environment;
class Layer;

struct MansionKind {
  const char* type;  // getType: "straw", "stick", "brick"
  const char* rig;
  int openFront, openRoof, lockedFront, lockedRoof;
  int damagedRoof;  // 0: the roof keeps its picture
  int rubble, grassTuft, rocksTuft;
  double tuftDx, tuftDy, caveTuftDy;
  double caveTint[3];  // RGB / 255
  const char* debrisEffect;
  const char* impactSound;
  double roofDrop, rubbleRoofY;
};

extern const std::array<MansionKind, 3> kMansionKinds;
const MansionKind* mansionKind(const std::string& type);

struct MansionDef {
  std::shared_ptr<Layer> layer;
  std::string world;  // "forest", "cave" or "city"
  int nodeId = 0;
  const MansionKind* kind = &kMansionKinds[0];
};

class Mansion : public Group {
 public:
  void unlock() { locked = false; }
  void crumble();
  void setDoor(bool open);
  // Puts the mansion above the centre of its node.
  void setPosition(double x, double y);
  int getNodeID() const { return nodeId; }
  std::string getType() const { return kind->type; }
  // Rubble when the saved node is COMPLETED_EASY and no collapse is pending; else standing.
  void setState(bool collapsePending = false);

  bool locked = true;
  int nodeId = 0;
  std::string world;
  const MansionKind* kind = nullptr;
  std::shared_ptr<Sprite> front, roof, tuftLeft, tuftRight;
  std::shared_ptr<eng::ColorNode> buildingTint, tuftTint;
  std::shared_ptr<eng::Anim> shake;
  std::shared_ptr<Sound> collapseSound, impactSound;
  std::shared_ptr<Layer> layer;
  std::shared_ptr<StateMachine> machine;
  std::shared_ptr<State> standing, collapsing, rubble;
  Environment* env = nullptr;
};

std::shared_ptr<Mansion> loadMansion(Environment& env, const MansionDef& def);

}  // namespace game
