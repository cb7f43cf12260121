/*
 * Defines element kinds that pair an engine object with Element, and the factories that make them.
 * A constructor names its kind and adds a clean-up part, which logs and, for the kinds that run,
 * also stops the engine side. A factory creates the object with Element::make, and env.add
 * registers it. Anims and timers receive the context's action manager, fitters and worlds its
 * engine, and particle objects are also offered to the engine's particle driver.
 */
#include "code/kinds/basic_kinds.hpp"

#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "code/log.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/particles/particle_driver.hpp"

namespace game {
namespace {
// Read from the context at each call and not cached, so the factories follow the current context.
// It is dereferenced at once, so the context must already hold its action manager; the same goes
// for engine() below.
eng::ActionManager& actions() { return *ctx().actions; }
eng::Engine& engine() { return *ctx().engine; }
}  // namespace

Camera::Camera() : Element("camera") {
  addCleanUpPart([] { log::res("cleanUp camera"); });
}

TouchField::TouchField(double w, double h) : Element("touch field") {
  // Centres the frame on the prop's origin: a 100 by 40 field spans -50 to 50 in x and -20 to 20
  // in y.
  setFrame(eng::Rect{-w / 2, -h / 2, w / 2, h / 2});
  addCleanUpPart([] { log::res("cleanUp touch field"); });
}

Textbox::Textbox() : PropElement<eng::TextBox>("textbox") {
  setAlignment(eng::HAlign::Left);
  // The -1 mirrors the box along y. The qualified name picks the engine's setScl, even if
  // PropElement declares one of its own.
  eng::TextBox::setScl(1, -1);
  addCleanUpPart([] { log::res("cleanUp textbox"); });
  addGroupChildPart();
  addVisiblePart();
}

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

CameraAnchor::CameraAnchor(bool) : Element("camera anchor") {
  eng::CameraAnchor::setParent(private_);
  setRect(-64, -64, 64, 64);
  setOn(false);
  addCleanUpPart([this] {
    log::res("cleanUp cameraAnchor");
    // Replaced and not reset to null, because setLoc and getLoc use the pointer unchecked. After
    // clean-up they work on this new transform and no longer move the one the anchor was parented
    // to.
    private_ = std::make_shared<eng::Transform>();
  });
}

CameraFitter::CameraFitter(eng::Engine& e) : eng::CameraFitter(e), Element("camera fitter") {
  addCleanUpPart([this] {
    eng::logLine("!! STOP !! THE !! FITTER !!");
    stop();
    log::res("cleanUp cameraFitter");
  });
}

Box2DWorld::Box2DWorld(eng::Engine& e) : eng::PhysicsWorld(e), Element("box2d world") {
  addCleanUpPart([this] {
    eng::logLine("!! HERE !! WE !! ARE !!");
    // Others may still hold a shared pointer to the world, so clean-up stops it without waiting
    // for its destruction.
    stop();
    log::res("cleanUp box2DWorld");
  });
}

ParticleSystem::ParticleSystem() : PropElement<eng::ParticleSystem>("particle system") {
  addCleanUpPart([this] {
    stop();
    log::res("cleanUp particlesystem");
  });
  addVisiblePart();
}

ParticleEmitter::ParticleEmitter() : Element("particle emitter") {
  addCleanUpPart([this] {
    stop();
    log::res("cleanUp particlesystem");
  });
}

ParticleDistanceEmitter::ParticleDistanceEmitter() : Element("particle distance emitter") {
  addCleanUpPart([this] {
    stop();
    log::res("cleanUp particlesystem");
  });
}

std::shared_ptr<Layer> makeLayer(Environment& env) { return env.add(Element::make<Layer>()); }
std::shared_ptr<Camera> makeCamera(Environment& env) { return env.add(Element::make<Camera>()); }
std::shared_ptr<TouchField> makeTouchField(Environment& env, double w, double h) {
  return env.add(Element::make<TouchField>(w, h));
}
std::shared_ptr<Textbox> makeTextbox(Environment& env) { return env.add(Element::make<Textbox>()); }
std::shared_ptr<AnimCurve> makeAnimCurve(Environment& env) { return env.add(Element::make<AnimCurve>()); }
std::shared_ptr<Anim> makeAnim(Environment& env) { return env.add(Element::make<Anim>(actions())); }
std::shared_ptr<Timer> makeTimer(Environment& env) { return env.add(Element::make<Timer>(actions())); }
std::shared_ptr<CameraAnchor> makeCameraAnchor(Environment& env, bool parented) {
  return env.add(Element::make<CameraAnchor>(parented));
}
std::shared_ptr<CameraFitter> makeCameraFitter(Environment& env) {
  return env.add(Element::make<CameraFitter>(engine()));
}
std::shared_ptr<Box2DWorld> makeBox2DWorld(Environment& env) { return env.add(Element::make<Box2DWorld>(engine())); }

std::shared_ptr<ParticleSystem> makeParticleSystem(Environment& env) {
  auto s = Element::make<ParticleSystem>();
  // Without a particle driver service the system is still made and registered in env, just not
  // handed to a driver. The emitter factories below follow the same rule.
  if (auto* d = engine().service<eng::ParticleDriver>()) d->add(s);
  return env.add(s);
}
std::shared_ptr<ParticleEmitter> makeParticleEmitter(Environment& env) {
  auto e = Element::make<ParticleEmitter>();
  if (auto* d = engine().service<eng::ParticleDriver>()) d->add(e);
  return env.add(e);
}
std::shared_ptr<ParticleDistanceEmitter> makeParticleDistanceEmitter(Environment& env) {
  auto e = Element::make<ParticleDistanceEmitter>();
  // The driver and the environment are given the same shared pointer, so both refer to one
  // emitter.
  if (auto* d = engine().service<eng::ParticleDriver>()) d->add(e);
  return env.add(e);
}

}  // namespace game
