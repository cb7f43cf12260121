/*
 * Turns a double into text, naming NaN and infinities before snprintf: 0.1 + 0.2 gives "0.3".
 */
#include "engine/number_text.hpp"

#include <cmath>
#include <cstdio>

namespace eng {

std::string numberText(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.14g", v);
  return buf;
}

}  // namespace eng
