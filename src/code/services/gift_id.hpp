#pragma once
// The id of a coin gift as the coin service gives it: a text or a whole number. The two kinds
// never match each other, so the gifts 7 and "7" are two gifts.
#include <compare>
#include <string>

namespace game {

struct GiftId {
  enum class Kind { Text, Number };
  Kind kind = Kind::Text;
  std::string text;  // the text itself, or the number in decimal digits

  static GiftId ofText(std::string t) { return {Kind::Text, std::move(t)}; }
  static GiftId ofNumber(long long n) { return {Kind::Number, std::to_string(n)}; }
  auto operator<=>(const GiftId&) const = default;
};

// Whole-number ids are kept while a double holds them exactly (the save stores them as numbers).
inline constexpr double kLargestExactGiftNumber = 9007199254740992.0;  // 2^53

}  // namespace game
