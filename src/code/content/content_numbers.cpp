/*
 * Checks one script value against the limits of its field and either returns it as a plain C++
 * number or raises an error whose text badNumber builds, with shown describing the rejected value.
 */
#include "code/content/content_numbers.hpp"

#include <cmath>

#include "code/error.hpp"
#include "engine/number_text.hpp"

namespace game::content {
namespace {

// NaN and the infinities are spelled out here, so numberText only gets finite values; a value that
// is not a number is described by its kind alone, without its content.
std::string shown(const lua::Value& v) {
  if (v.isNumber()) {
    const double d = v.asNumber();
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    return eng::numberText(d);
  }
  return std::string("a ") + lua::Value::kindName(v.kind());
}

}  // namespace

std::string badNumber(std::string_view file, std::string_view field, std::string_view what, const lua::Value& got) {
  return std::string(file) + ": " + std::string(field) + " must be " + std::string(what) + " (got " + shown(got) + ")";
}

long long wholeNumber(const lua::Value& v, std::string_view file, std::string_view field, long long lo, long long hi) {
  // The kind test comes first, so asNumber is only reached for numbers. With limits 0 to 10, 3.0
  // passes and 2.5 fails because its floor is 2. An infinity equals its own floor, hence the
  // separate finite test.
  const bool ok = v.isNumber() && std::isfinite(v.asNumber()) && std::floor(v.asNumber()) == v.asNumber() &&
                  v.asNumber() >= static_cast<double>(lo) && v.asNumber() <= static_cast<double>(hi);
  if (!ok) raise(badNumber(file, field, "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi), v));
  return static_cast<long long>(v.asNumber());
}

double finiteNumber(const lua::Value& v, std::string_view file, std::string_view field) {
  if (!v.isNumber() || !std::isfinite(v.asNumber())) raise(badNumber(file, field, "a finite number", v));
  return v.asNumber();
}

double numberWithin(const lua::Value& v, std::string_view file, std::string_view field, double lo, double hi) {
  // Negating the whole range test also rejects NaN, for which both comparisons are false; writing
  // it as v < lo || v > hi would let NaN through.
  if (!v.isNumber() || !(v.asNumber() >= lo && v.asNumber() <= hi))
    raise(badNumber(file, field, "a number from " + eng::numberText(lo) + " to " + eng::numberText(hi), v));
  return v.asNumber();
}

}  // namespace game::content
