#pragma once
// Colours. The renderer works in premultiplied alpha: a colour (o, o, o, o) fades what it tints by
// o, and (1, 1, 1, 0.5) keeps the colour but lets half of what is behind show through.
#include <memory>

#include "engine/attr.hpp"

namespace eng {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  bool operator==(const Color&) const = default;
};

// A colour object that anims can drive (attrs Red..Alpha) and that props, shaders and the clear
// colour can follow. Its value is its own colour, multiplied by the value of its multiply source
// and then added to the value of its add source, where those are set: so a clear colour can be
// "sky colour times the ambient colour plus the back mask".
class ColorNode : public AttrTarget {
 public:
  ColorNode() = default;
  ColorNode(float r, float g, float b, float a) : color_{r, g, b, a} {}

  void set(const Color& c) { color_ = c; }
  void set(float r, float g, float b, float a) { color_ = {r, g, b, a}; }
  const Color& own() const { return color_; }
  void setMultiplySource(std::shared_ptr<ColorNode> n) { mul_ = std::move(n); }
  void setAddSource(std::shared_ptr<ColorNode> n) { add_ = std::move(n); }

  // The colour this node stands for now.
  Color value() const { return valueAt(0); }

  bool getAttr(Attr a, double& out) const override;
  bool setAttr(Attr a, double v) override;

 private:
  Color valueAt(int depth) const;
  Color color_{};
  std::shared_ptr<ColorNode> mul_, add_;
};

// Shared by props and colour nodes: Red..Alpha of a colour as attributes.
bool getColorAttr(const Color& c, Attr a, double& out);
bool setColorAttr(Color& c, Attr a, double v);

}  // namespace eng
