/*
 * Keeps the table of replacement picture numbers and exposes each slot as an attribute.
 */
#include "engine/gfx/deck_remapper.hpp"

#include <cmath>

namespace eng {

void DeckRemapper::reserve(unsigned slots) {
  slots_.resize(slots);
  for (unsigned i = 0; i < slots; ++i) slots_[i] = i + 1;
}

void DeckRemapper::setRemap(unsigned k, unsigned to) {
  if (k >= 1 && k <= slots_.size()) slots_[k - 1] = to;
}

namespace {
bool slotOf(Attr a, unsigned size, unsigned& k) {
  const auto id = static_cast<unsigned>(a), base = static_cast<unsigned>(Attr::RemapSlot0);
  // Slot k is the attribute base + k. The first test also keeps the unsigned subtraction from
  // wrapping.
  if (id <= base || id - base > size) return false;
  k = id - base;
  return true;
}
}  // namespace

bool DeckRemapper::getAttr(Attr a, double& out) const {
  unsigned k = 0;
  if (!slotOf(a, size(), k)) return false;
  out = slots_[k - 1];
  return true;
}

bool DeckRemapper::setAttr(Attr a, double v) {
  unsigned k = 0;
  if (!slotOf(a, size(), k)) return false;
  // The small addition lets an animated 2.9999999 count as 3. Zero and below become 0, the number
  // that draws nothing.
  slots_[k - 1] = v <= 0 ? 0u : static_cast<unsigned>(std::floor(v + 1e-6));
  return true;
}

}  // namespace eng
