#pragma once
// The node flags (`overworld-flag`, with the wrappers `overworld-playflag` and
// `overworld-shopflag`): a flag beside the node where the wolf stands that unfurls, waves and rolls
// up; the play flag is the tap target that starts a level or a mansion's purchase.
#include <memory>

#include "code/kinds/anim.hpp"
#include "code/kinds/camera.hpp"
#include "code/kinds/group.hpp"
#include "code/kinds/sound.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/state_machine.hpp"
#include "code/kinds/textbox.hpp"
#include "code/kinds/touch_field.hpp"

namespace game {

class Environment;
class Layer;

enum class FlagKind { Plain, Play, Shop };

struct NodeFlagDef {
  std::shared_ptr<Layer> layer;
  FlagKind kind = FlagKind::Play;
};

class NodeFlag : public Group {
 public:
  void show();
  void hide();
  bool inside(double x, double y) const;
  // False while unfurling; otherwise whether the flag sprite shows (true while rolling up).
  bool isVisible() const;

  std::shared_ptr<Sprite> flag;
  std::shared_ptr<TouchField> touch;
  std::shared_ptr<Sound> unfurlSound, closeSound;
  std::shared_ptr<StateMachine> machine;
  std::shared_ptr<State> furled, unfurling, waving, furling;
};

std::shared_ptr<NodeFlag> loadNodeFlag(Environment& env, const NodeFlagDef& def);

}  // namespace game
