#pragma once
// Numbers as the content language writes them: integers without a fraction, others with up to 14
// significant digits ("%.14g"), "nan", "inf" and "-inf".
#include <string>

namespace game {
std::string numberToText(double v);
}
