#pragma once
// The TouchField element: a bare prop that callers place and hit-test touches against.
#include <memory>

#include "code/elements/element.hpp"
#include "engine/gfx/prop.hpp"

namespace game {

class Environment;

// A prop with no deck, on no layer, whose frame is (-w/2, -h/2, w/2, h/2): callers place it and
// hit-test touches against it.
class TouchField : public eng::Prop, public Element {
 public:
  TouchField(double width, double height);
};

std::shared_ptr<TouchField> makeTouchField(Environment& env, double width, double height);

}  // namespace game
