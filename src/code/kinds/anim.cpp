#include "code/kinds/anim.hpp"

#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "code/log.hpp"

namespace game {

namespace {
eng::ActionManager& actions() { return *ctx().actions; }
}  // namespace

AnimCurve::AnimCurve() : Element("curve") {
  addCleanUpPart([] { log::res("cleanUp curve"); });
}

Anim::Anim(eng::ActionManager& m) : eng::Anim(m), Element("anim") {
  addCleanUpPart([this] {
    log::res("cleanUp anim");
    stop();
  });
}

Timer::Timer(eng::ActionManager& m) : eng::Timer(m), Element("timer") {
  // Stopped, so a looping timer does not outlive its scene (delayed calls use timers that belong
  // to no scene).
  addCleanUpPart([this] {
    log::res("cleanUp timer");
    stop();
  });
}

std::shared_ptr<AnimCurve> makeAnimCurve(Environment& env) { return env.add(Element::make<AnimCurve>()); }
std::shared_ptr<Anim> makeAnim(Environment& env) { return env.add(Element::make<Anim>(actions())); }
std::shared_ptr<Timer> makeTimer(Environment& env) { return env.add(Element::make<Timer>(actions())); }

}  // namespace game
