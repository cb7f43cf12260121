#pragma once
// Two world-map rigs that no screen and no world builds: the inventory panel
// (`overworld-inventory`) with the player's power-up counts and treasure keys, and the straw hut
// (`overworld-strawhut`), a plainer straw mansion that stands on a node and collapses.
#include <array>
#include <memory>
#include <string>

#include "code/kinds/group.hpp"
#include "code/kinds/sound.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/state_machine.hpp"
#include "code/kinds/textbox.hpp"
#include "engine/anim/anim.hpp"

namespace game {

class Environment;
class Layer;

struct InventoryDef {
  std::shared_ptr<Layer> layer;
  double x = 0, y = 0;
};

class InventoryPanel : public Group {
 public:
  void show();
  bool isActive() const { return active; }
  // Reads the counts from the game state into the slots.
  void refresh();

  bool active = false;
  std::shared_ptr<Sprite> backdrop;
  std::array<std::shared_ptr<Sprite>, 9> icons;
  std::array<std::shared_ptr<Textbox>, 9> counts;
  std::shared_ptr<StateMachine> machine;
  std::shared_ptr<State> showing;
};

std::shared_ptr<InventoryPanel> loadInventoryPanel(Environment& env, const InventoryDef& def);

struct StrawHutDef {
  std::shared_ptr<Layer> layer;
  std::string world;
  int nodeId = 0;
};

class StrawHut : public Group {
 public:
  void crumble();
  void setPosition(double x, double y) { setLoc(x, y + 196); }
  int getNodeID() const { return nodeId; }
  void setState(bool collapsePending = false);

  int nodeId = 0;
  std::string world;
  std::shared_ptr<Sprite> front, roof;
  std::shared_ptr<eng::Anim> shake;
  std::shared_ptr<Sound> collapseSound, impactSound;
  std::shared_ptr<StateMachine> machine;
  std::shared_ptr<State> standing, collapsing, rubble;
  Environment* env = nullptr;
};

std::shared_ptr<StrawHut> loadStrawHut(Environment& env, const StrawHutDef& def);

}  // namespace game
