/*
 * Joins three engine animation classes with Element, so that an environment can hold their objects
 * and clean them up. Use the factories to make them, since a constructor alone registers nothing.
 */
#pragma once
// The animation elements: Anim (drives attributes from curves), AnimCurve and Timer.
#include <memory>

#include "code/elements/element.hpp"
#include "engine/anim/anim.hpp"
#include "engine/anim/anim_curve.hpp"
#include "engine/anim/timer.hpp"

namespace game {

class Environment;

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

std::shared_ptr<AnimCurve> makeAnimCurve(Environment& env);
// Takes the action manager from the current context, as makeTimer does.
std::shared_ptr<Anim> makeAnim(Environment& env);
std::shared_ptr<Timer> makeTimer(Environment& env);

}  // namespace game
