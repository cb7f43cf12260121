#pragma once
// The Textbox element: an engine text box with the prop mixins.
#include <memory>

#include "code/kinds/prop_element.hpp"
#include "engine/gfx/text_box.hpp"

namespace game {

class Environment;

// A text box, made left-justified and scaled by (1, -1).
class Textbox : public PropElement<eng::TextBox> {
 public:
  Textbox();
  // The rectangle (-w/2, -h/2, w/2, h/2).
  void setSize(double width, double height) { setRect(-width / 2, -height / 2, width / 2, height / 2); }
};

std::shared_ptr<Textbox> makeTextbox(Environment& env);

}  // namespace game
