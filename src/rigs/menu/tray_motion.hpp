#pragma once
// How the title's trays open and close: the tray's group grows out of its button in 0.15 s and then
// hands over to the tray's input state; closing shrinks it in 0.1 s and hides its icons. Each tray
// names these two as friends and runs them as its open and close states.
#include <memory>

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

}  // namespace game::menu
