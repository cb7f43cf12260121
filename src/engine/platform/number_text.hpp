#pragma once
// Numbers as the fakes record them: whole numbers without a fraction ("250"), others as "%.14g".
#include <cstdio>
#include <string>

namespace eng {

inline std::string numberText(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.14g", v);
  return buf;
}

}  // namespace eng
