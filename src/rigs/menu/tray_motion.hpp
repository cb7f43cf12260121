#pragma once
// How the title's trays open and close: the tray's group grows out of its button in 0.15 s and then
// hands over to the tray's input state; closing shrinks it in 0.1 s and hides its icons. Each tray
// names these as friends; wireTrayStates gives it its machine with the open, close and input states.
#include <memory>

#include "code/kinds/state_machine.hpp"
#include "engine/task.hpp"
#include "rigs/menu/menu_kit.hpp"

namespace game::menu {

template <class Tray>
eng::Task<> trayOpening(std::weak_ptr<Tray> weak) {
  auto t = weak.lock();
  if (!t) co_return;
  t->iconsVisible(true);
  // A local, not a converted temporary in the awaited call's arguments.
  const std::shared_ptr<eng::Transform> g = t->group;
  t.reset();
  co_await seekScl(g, 1, 1, 0.15, eng::Ease::EaseIn);
  if (auto q = weak.lock()) {
    q->animating = false;
    q->machine_->goTo(q->input_);
  }
}

template <class Tray>
eng::Task<> trayClosing(std::weak_ptr<Tray> weak) {
  auto t = weak.lock();
  if (!t) co_return;
  const std::shared_ptr<eng::Transform> g = t->group;
  t.reset();
  co_await seekScl(g, 1, 0, 0.1, eng::Ease::Linear);
  if (auto q = weak.lock()) {
    q->iconsVisible(false);
    q->animating = false;
  }
}

// The tray's state machine and its three states: opening, closing and the tray's own input.
template <class Tray>
void wireTrayStates(Environment& env, const std::shared_ptr<Tray>& t) {
  std::weak_ptr<Tray> weak = t;
  t->machine_ = makeStateMachine(env);
  t->open_ = t->machine_->newState();
  t->open_->script([weak] { return trayOpening(weak); });
  t->close_ = t->machine_->newState();
  t->close_->script([weak] { return trayClosing(weak); });
  t->input_ = t->machine_->newState();
  t->input_->script([weak] { return Tray::input(weak); });
}

}  // namespace game::menu
