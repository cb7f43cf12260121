/*
 * Turns a timer's progress into attribute writes. Starting applies the absolute links once; after
 * that the timer hands over the stretches travelled in each step, which relative links sum up
 * while absolute links read only the time reached.
 */
#include "engine/anim/anim.hpp"

#include <algorithm>

namespace eng {

void Anim::addLink(std::shared_ptr<const AnimCurve> curve, std::weak_ptr<AttrTarget> target, Attr attr, bool relative) {
  if (curve) links_.push_back({std::move(curve), std::move(target), attr, relative});
}

double Anim::defaultLength() const {
  double len = 0;
  for (const auto& l : links_) len = std::max(len, l.curve->length());
  return len;
}

void Anim::onStart() {
  Timer::onStart();
  // Absolute links show the start value at once; relative ones move only as time passes.
  for (const auto& l : links_)
    if (!l.relative)
      if (auto t = l.target.lock()) t->setAttr(l.attr, l.curve->valueAt(time()));
}

void Anim::onAdvance(const std::vector<Piece>& pieces) {
  // Starts true without links, so an anim that has none runs on as a plain timer instead of
  // stopping.
  bool anyTarget = links_.empty();
  for (const auto& l : links_) {
    auto t = l.target.lock();
    if (!t) continue;
    anyTarget = true;
    if (!l.relative) {
      t->setAttr(l.attr, l.curve->valueAt(time()));
      continue;
    }
    double change = 0;
    // Summing by stretch keeps a loop's jump back out of the change: on a linear curve from 0 to
    // 10 over 1 s, going 0.9 to 1 and then 0 to 0.1 adds 1 + 1, not -8.
    for (const auto& [from, to] : pieces) change += l.curve->valueAt(to) - l.curve->valueAt(from);
    double v = 0;
    if (change != 0 && t->getAttr(l.attr, v)) t->setAttr(l.attr, v + change);
  }
  if (!anyTarget) stop();
}

}  // namespace eng
