/*
 * Records curves, keys and links, then hands them to the engine's anim together at start.
 * pushCurve opens a curve, pushKey writes to the latest one and pushLink ties a curve to a
 * target's attribute by name, so a curve must be pushed before its keys and links. start empties
 * the records, so a later pushKey needs a new pushCurve first.
 */
#include "code/kinds/anim_player.hpp"

#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "code/error.hpp"
#include "code/log.hpp"

namespace game {

AnimPlayer::AnimPlayer(eng::ActionManager& m) : eng::Anim(m), Element("animPlayer") {
  addCleanUpPart([this] {
    log::res("cleanUp animPlayer");
    curves_.clear();
    currentCurve_.reset();
    links_.clear();
    // A looping player must not outlive its scene.
    stop();
  });
}

void AnimPlayer::pushCurve(const std::string& name) {
  if (name.empty()) raise("missing parameter \"name\"");
  for (const auto& [n, c] : curves_)
    if (n == name) raise("this animPlayer already has a curve named \"" + name + "\"");
  currentCurve_ = std::make_shared<eng::AnimCurve>();
  curves_.emplace_back(name, currentCurve_);
}

void AnimPlayer::pushKey(double time, double value, eng::Ease mode) {
  if (!currentCurve_) raise("animPlayer:pushKey() called before animPlayer:pushCurve()");
  currentCurve_->addKey(time, value, mode);
}

void AnimPlayer::pushLink(const std::string& curveName, std::weak_ptr<eng::AttrTarget> target, eng::Attr attr,
                          bool relative) {
  for (const auto& [n, c] : curves_)
    if (n == curveName) {
      // Only the name is stored and start looks the curve up, so keys pushed after the link still
      // count.
      links_.push_back({curveName, std::move(target), attr, relative});
      return;
    }
  raise("could not find curve named \"" + curveName + "\"");
}

void AnimPlayer::start(eng::PlayMode mode) {
  setMode(mode);
  for (const auto& l : links_)
    for (const auto& [n, c] : curves_)
      if (n == l.curve) addLink(c, l.target, l.attr, l.relative);
  // Qualified, because a plain start() here would call this method again.
  eng::Anim::start();
  curves_.clear();
  currentCurve_.reset();
  links_.clear();
}

std::shared_ptr<AnimPlayer> makeAnimPlayer(Environment& env) {
  return env.add(Element::make<AnimPlayer>(*ctx().actions));
}

}  // namespace game
