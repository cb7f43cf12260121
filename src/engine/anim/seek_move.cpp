/*
 * Builds and starts attribute tweens in one call. The named helpers only pair their numbers with
 * attribute ids and pass them to seek or move, which pick the kind and share one function that
 * creates the tween and starts it.
 */
#include "engine/anim/seek_move.hpp"

#include "engine/anim/action_manager.hpp"

namespace eng {
namespace {

// The manager lists actions by shared_ptr, so the tween is created as one before it starts. The
// tween keeps only a weak reference to the target, so the caller's side must keep the target alive
// for as long as the change should run.
std::shared_ptr<AttrTween> tween(ActionManager& m, const std::shared_ptr<AttrTarget>& target, AttrTween::Kind k,
                                 std::vector<AttrValue> values, double time, Ease ease) {
  auto a = std::make_shared<AttrTween>(m, target, k, std::move(values), time, ease);
  a->start();
  return a;
}

}  // namespace

std::shared_ptr<AttrTween> seek(ActionManager& m, const std::shared_ptr<AttrTarget>& target,
                                std::vector<AttrValue> goals, double time, Ease ease) {
  return tween(m, target, AttrTween::Kind::Seek, std::move(goals), time, ease);
}

std::shared_ptr<AttrTween> move(ActionManager& m, const std::shared_ptr<AttrTarget>& target,
                                std::vector<AttrValue> amounts, double time, Ease ease) {
  return tween(m, target, AttrTween::Kind::Move, std::move(amounts), time, ease);
}

// Both axes share one tween and so one progress, which gives a straight path if nothing else
// drives them. A later seek of XLoc alone takes over that axis and leaves YLoc running here.
std::shared_ptr<AttrTween> seekLoc(ActionManager& m, const std::shared_ptr<AttrTarget>& t, double x, double y,
                                   double time, Ease ease) {
  return seek(m, t, {{Attr::XLoc, x}, {Attr::YLoc, y}}, time, ease);
}
// Overlapping moves add up: dx of 3 and dx of 4 shift the target by 7 in total.
std::shared_ptr<AttrTween> moveLoc(ActionManager& m, const std::shared_ptr<AttrTarget>& t, double dx, double dy,
                                   double time, Ease ease) {
  return move(m, t, {{Attr::XLoc, dx}, {Attr::YLoc, dy}}, time, ease);
}
// The change is the plain difference of the angles, with no shortest way round: from 350 to 10 it
// turns by -340, not by 20.
std::shared_ptr<AttrTween> seekRot(ActionManager& m, const std::shared_ptr<AttrTarget>& t, double degrees, double time,
                                   Ease ease) {
  return seek(m, t, {{Attr::ZRot, degrees}}, time, ease);
}
std::shared_ptr<AttrTween> moveRot(ActionManager& m, const std::shared_ptr<AttrTarget>& t, double degrees, double time,
                                   Ease ease) {
  return move(m, t, {{Attr::ZRot, degrees}}, time, ease);
}
std::shared_ptr<AttrTween> seekScl(ActionManager& m, const std::shared_ptr<AttrTarget>& t, double sx, double sy,
                                   double time, Ease ease) {
  return seek(m, t, {{Attr::XScl, sx}, {Attr::YScl, sy}}, time, ease);
}
// The amounts are added, not multiplied: a scale of 2 with dsx 0.5 ends at 2.5, not at 1.
std::shared_ptr<AttrTween> moveScl(ActionManager& m, const std::shared_ptr<AttrTarget>& t, double dsx, double dsy,
                                   double time, Ease ease) {
  return move(m, t, {{Attr::XScl, dsx}, {Attr::YScl, dsy}}, time, ease);
}
// Alpha is a goal like the others, so this also takes over a running fade of alpha made by another
// seek; pass the current alpha to keep it.
std::shared_ptr<AttrTween> seekColor(ActionManager& m, const std::shared_ptr<AttrTarget>& t, double r, double g,
                                     double b, double a, double time, Ease ease) {
  return seek(m, t, {{Attr::Red, r}, {Attr::Green, g}, {Attr::Blue, b}, {Attr::Alpha, a}}, time, ease);
}

}  // namespace eng
