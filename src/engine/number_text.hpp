#pragma once
// Numbers as the content language writes them: whole numbers without a fraction ("250"), others
// with up to 14 significant digits ("%.14g"), and "nan", "inf", "-inf".
#include <string>

namespace eng {
std::string numberText(double v);
}
