#pragma once
// Where a prop draws on the window: the box of a picture (its bounds) or of a text's glyphs (its
// ink, not its rectangle), in window pixels, y down, through the prop's transform and the layer's
// camera. For layout that must keep what is drawn on the screen, and for checks of it.
#include <optional>

#include "engine/rect.hpp"

namespace eng {

class Layer;
class Prop;

// No value for a prop with nothing to draw (no bounds, a text without glyphs).
std::optional<Rect> drawnBox(const Prop& p, const Layer& layer);

}  // namespace eng
