#pragma once
// The popup box "menu-dialog-popup": a small modal question or notice a screen shows on one of its
// own layers, whose answer the caller polls each frame. Its kind says which buttons it has and
// how it ends:
//   "confirmDeny"  OK and No; a release over one sets result to true or false
//   "dismissOnly"  one OK; result true
//   "timer"        no button; closes after `frames` frames or at the first release (done)
//   "forever"      no button, the box pulses; only closeBox ends it
// The box is never reopened: a caller that asks again loads a new one.
#include <memory>
#include <optional>
#include <string>

#include "code/elements/layer_element.hpp"
#include "code/kinds/group.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/textbox.hpp"
#include "engine/scheduler.hpp"
#include "engine/task.hpp"

namespace game {

class Environment;
class Scene;

enum class PopupBoxKind { ConfirmDeny, DismissOnly, Timer, Forever };
// "confirmDeny", "dismissOnly", "timer", "forever"; nullopt for any other text.
std::optional<PopupBoxKind> popupBoxKind(const std::string& name);

struct MenuDialogPopupDef {
  std::shared_ptr<Layer> layer;
  std::string text;
  PopupBoxKind kind = PopupBoxKind::DismissOnly;
  int frames = 0;  // the "timer" kind's countdown
  double x = 0, y = 0;
};

class PopupBox {
 public:
  std::optional<bool> result;  // OK true, No false; only the two answering kinds set it
  std::optional<bool> done;    // true once a "timer" box closed
  // Hides the box and stops its thread; result and done keep their values.
  void closeBox();

  PopupBoxKind kind = PopupBoxKind::DismissOnly;
  int countdown = 0;
  std::shared_ptr<Group> group;
  std::shared_ptr<Sprite> shade, box, ok, no;  // shade: dims the screen behind the box
  std::shared_ptr<Textbox> text;
  std::shared_ptr<eng::Thread> thread;  // the box's own, in no container
  std::shared_ptr<Layer> layer;
  // While shown the box is modal: it holds its scene's input.
  std::weak_ptr<Scene> scene;
  std::shared_ptr<void> hold;
};

// Builds the box and pops it open; returns 0.2 s later, with the box shown and its answer loop (or
// pulse) running. Call it from a coroutine.
eng::Task<std::shared_ptr<PopupBox>> loadMenuDialogPopup(Environment& env, MenuDialogPopupDef def);

}  // namespace game
