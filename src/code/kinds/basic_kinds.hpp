#pragma once
// The element kinds that wrap one engine object each and add only a clean-up of their own:
// Layer's factory, Camera, TouchField, Textbox, Anim, AnimCurve, Timer, CameraAnchor,
// CameraFitter, Box2DWorld and the particle system with its two emitters.
#include <memory>

#include "code/elements/element.hpp"
#include "code/elements/layer_element.hpp"
#include "code/kinds/prop_element.hpp"
#include "engine/anim/anim.hpp"
#include "engine/anim/anim_curve.hpp"
#include "engine/anim/timer.hpp"
#include "engine/camera/camera_anchor.hpp"
#include "engine/camera/camera_fitter.hpp"
#include "engine/gfx/text_box.hpp"
#include "engine/particles/particle_distance_emitter.hpp"
#include "engine/particles/particle_emitter.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/physics/physics_world.hpp"

namespace game {

class Environment;

// A plain engine transform used as a layer's camera.
class Camera : public eng::Transform, public Element {
 public:
  Camera();
};

// A prop with no deck, on no layer, whose frame is (-w/2, -h/2, w/2, h/2): callers place it and
// hit-test touches against it.
class TouchField : public eng::Prop, public Element {
 public:
  TouchField(double width, double height);
};

// A text box, made left-justified and scaled by (1, -1).
class Textbox : public PropElement<eng::TextBox> {
 public:
  Textbox();
  // The rectangle (-w/2, -h/2, w/2, h/2).
  void setSize(double width, double height) { setRect(-width / 2, -height / 2, width / 2, height / 2); }
};

class AnimCurve : public eng::AnimCurve, public Element {
 public:
  AnimCurve();
};

class Anim : public eng::Anim, public Element {
 public:
  explicit Anim(eng::ActionManager& m);
};

class Timer : public eng::Timer, public Element {
 public:
  explicit Timer(eng::ActionManager& m);
};

// A camera anchor whose parent is a private transform: setLoc moves the private transform. Its
// rectangle is (-64, -64, 64, 64) when made, and it is off.
class CameraAnchor : public eng::CameraAnchor, public Element {
 public:
  explicit CameraAnchor(bool parented = false);
  void setLoc(double x, double y) { private_->setLoc(x, y); }
  eng::Vec2 getLoc() const { return private_->getLoc(); }
  void setOn(bool on) { on_ = on; }
  bool isOn() const { return on_; }

 private:
  std::shared_ptr<eng::Transform> private_ = std::make_shared<eng::Transform>();
  bool on_ = false;
};

class CameraFitter : public eng::CameraFitter, public Element {
 public:
  explicit CameraFitter(eng::Engine& e);
};

class Box2DWorld : public eng::PhysicsWorld, public Element {
 public:
  explicit Box2DWorld(eng::Engine& e);
};

class ParticleSystem : public PropElement<eng::ParticleSystem> {
 public:
  ParticleSystem();
  // The live particles (not Element's count of live elements).
  using eng::ParticleSystem::liveCount;
};

class ParticleEmitter : public eng::ParticleEmitter, public Element {
 public:
  ParticleEmitter();
};

class ParticleDistanceEmitter : public eng::ParticleDistanceEmitter, public Element {
 public:
  ParticleDistanceEmitter();
};

// Factories: each makes its element and registers it in env's current container.
std::shared_ptr<Layer> makeLayer(Environment& env);
std::shared_ptr<Camera> makeCamera(Environment& env);
std::shared_ptr<TouchField> makeTouchField(Environment& env, double width, double height);
std::shared_ptr<Textbox> makeTextbox(Environment& env);
std::shared_ptr<AnimCurve> makeAnimCurve(Environment& env);
std::shared_ptr<Anim> makeAnim(Environment& env);
std::shared_ptr<Timer> makeTimer(Environment& env);
std::shared_ptr<CameraAnchor> makeCameraAnchor(Environment& env, bool parented = false);
std::shared_ptr<CameraFitter> makeCameraFitter(Environment& env);
std::shared_ptr<Box2DWorld> makeBox2DWorld(Environment& env);
std::shared_ptr<ParticleSystem> makeParticleSystem(Environment& env);
std::shared_ptr<ParticleEmitter> makeParticleEmitter(Environment& env);
std::shared_ptr<ParticleDistanceEmitter> makeParticleDistanceEmitter(Environment& env);

}  // namespace game
