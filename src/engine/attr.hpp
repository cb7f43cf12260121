#pragma once
// Animatable attributes. Anims, seeks and moves drive one scalar attribute of a target by id.
#include <cstdint>

namespace eng {

enum class Attr : std::uint16_t {
  XLoc,
  YLoc,
  ZRot,  // degrees, counter-clockwise
  XScl,
  YScl,
  XPiv,
  YPiv,
  Red,
  Green,
  Blue,
  Alpha,
  Index,  // sprite index of a prop's deck (1-based; 0 draws nothing)
  // A deck remapper's slot k is Attr(RemapSlot0 + k).
  RemapSlot0 = 1000,
};

inline Attr remapSlot(unsigned k) { return static_cast<Attr>(static_cast<unsigned>(Attr::RemapSlot0) + k); }

// Something whose attributes can be read and written by id. Unknown ids are ignored (false).
class AttrTarget {
 public:
  virtual ~AttrTarget() = default;
  virtual bool getAttr(Attr a, double& out) const = 0;
  virtual bool setAttr(Attr a, double v) = 0;
};

}  // namespace eng
