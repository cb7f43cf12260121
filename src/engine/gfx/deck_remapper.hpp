#pragma once
// Redirects picture numbers: slot k (1-based) holds the number drawn in place of k; numbers beyond
// the reserved slots pass unchanged. Slots start as themselves. Anims drive slot k through the
// attribute remapSlot(k), which is how animated map tiles flicker in every grid that shares it.
#include <cstdint>
#include <vector>

#include "engine/attr.hpp"

namespace eng {

class DeckRemapper : public AttrTarget {
 public:
  void reserve(unsigned slots);
  unsigned size() const { return static_cast<unsigned>(slots_.size()); }
  void setRemap(unsigned k, unsigned to);
  unsigned remap(unsigned index) const { return index >= 1 && index <= slots_.size() ? slots_[index - 1] : index; }

  bool getAttr(Attr a, double& out) const override;
  bool setAttr(Attr a, double v) override;

 private:
  std::vector<unsigned> slots_;
};

}  // namespace eng
