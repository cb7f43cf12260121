/*
 * Reads and writes single colour channels by attribute, for ColorNode and other holders of a
 * Color, and works out a node's value by recursing through its two sources.
 */
#include "engine/gfx/color.hpp"

namespace eng {

bool getColorAttr(const Color& c, Attr a, double& out) {
  switch (a) {
    case Attr::Red: out = c.r; return true;
    case Attr::Green: out = c.g; return true;
    case Attr::Blue: out = c.b; return true;
    case Attr::Alpha: out = c.a; return true;
    default: return false;
  }
}

bool setColorAttr(Color& c, Attr a, double v) {
  const float f = static_cast<float>(v);
  switch (a) {
    case Attr::Red: c.r = f; return true;
    case Attr::Green: c.g = f; return true;
    case Attr::Blue: c.b = f; return true;
    case Attr::Alpha: c.a = f; return true;
    default: return false;
  }
}

bool ColorNode::getAttr(Attr a, double& out) const { return getColorAttr(color_, a, out); }
bool ColorNode::setAttr(Attr a, double v) { return setColorAttr(color_, a, v); }

Color ColorNode::valueAt(int depth) const {
  Color c = color_;
  // A cycle of sources is a caller's mistake; a bounded walk keeps the frame alive.
  if (depth > 16) return c;
  // The order matters: own 0.5, multiply source 0.5 and add source 0.25 give 0.5 * 0.5 + 0.25 =
  // 0.5. Nothing is clamped, so a sum may pass 1.
  if (mul_) c = c * mul_->valueAt(depth + 1);
  if (add_) c = c + add_->valueAt(depth + 1);
  return c;
}

}  // namespace eng
