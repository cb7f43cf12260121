/*
 * Applies eased changes to a target in increments. Starting reads the current values and fixes
 * each attribute's total change, and a seek then takes its attributes from other running seeks
 * through the manager. Each step adds just the part of the eased progress not yet applied, so
 * writes by others in between are kept.
 */
#include "engine/anim/attr_tween.hpp"

#include <algorithm>

#include "engine/anim/action_manager.hpp"

namespace eng {

AttrTween::AttrTween(ActionManager& manager, std::weak_ptr<AttrTarget> target, Kind kind, std::vector<AttrValue> values,
                     double time, Ease ease)
    : Action(manager), target_(std::move(target)), kind_(kind), time_(time), ease_(ease) {
  for (const auto& v : values) all_.push_back({v.attr, v.value});
}

bool AttrTween::drives(const AttrTarget* target, Attr a) const {
  if (!isBusy() || target != targetId_) return false;
  return std::any_of(items_.begin(), items_.end(), [a](const Item& i) { return i.attr == a; });
}

void AttrTween::letGo(Attr a) {
  std::erase_if(items_, [a](const Item& i) { return i.attr == a; });
  // A seek left without attributes has nothing to wait for, so it ends early by stop() rather than
  // finish().
  if (items_.empty()) stop();
}

void AttrTween::onStart() {
  auto t = target_.lock();
  if (!t) {
    stop();
    return;
  }
  targetId_ = t.get();
  elapsed_ = 0;
  done_ = 0;
  // Rebuilt from the full request, because an earlier run may have let go of some attributes.
  items_.clear();
  for (const auto& i : all_) {
    double v = 0;
    if (!t->getAttr(i.attr, v)) continue;
    items_.push_back({i.attr, i.value, kind_ == Kind::Seek ? i.value - v : i.value});
  }
  if (kind_ == Kind::Seek) {
    if (ActionManager* m = manager()) {
      m->forEachRunning([&](Action& a) {
        auto* other = dynamic_cast<AttrTween*>(&a);
        // Skipping itself matters: this tween would otherwise let go of the attributes it has just
        // collected.
        if (!other || other == this || other->kind_ != Kind::Seek) return;
        for (const auto& i : items_)
          if (other->drives(targetId_, i.attr)) other->letGo(i.attr);
      });
    }
  }
}

void AttrTween::step(double dt) {
  auto t = target_.lock();
  if (!t) {
    stop();
    return;
  }
  elapsed_ += dt;
  // The slack lets n steps of 1/n s finish a tween of 1 s despite rounding.
  const double p = elapsed_ >= time_ - 1e-9 ? 1.0 : elapsed_ / time_;
  const double e = ease(ease_, p);
  // With Smooth over 1 s and steps of 0.25 s, e is 0.125 and then 0.5, so the shares are 0.125 and
  // 0.375; a change of 20 adds 2.5 and then 7.5.
  const double share = e - done_;
  done_ = e;
  for (const auto& i : items_) {
    double v = 0;
    if (share != 0 && t->getAttr(i.attr, v)) t->setAttr(i.attr, v + i.change * share);
  }
  if (p >= 1.0) finish();
}

}  // namespace eng
