/*
 * Builds a text box element, flipping its y scale through the engine's own setScl and so bypassing
 * the UIObject version that PropElement puts in its place.
 */
#include "code/kinds/textbox.hpp"

#include "code/elements/environment.hpp"
#include "code/log.hpp"

namespace game {

Textbox::Textbox() : PropElement<eng::TextBox>("textbox") {
  setAlignment(eng::HAlign::Left);
  eng::TextBox::setScl(1, -1);
  addCleanUpPart([] { log::res("cleanUp textbox"); });
  addGroupChildPart();
  addVisiblePart();
}

std::shared_ptr<Textbox> makeTextbox(Environment& env) { return env.add(Element::make<Textbox>()); }

}  // namespace game
