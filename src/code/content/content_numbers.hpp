#pragma once
// Numbers read from content files (maps, decks, flipbooks, world definitions), checked where they
// enter: a number that is not a number, not finite, not whole where a count or an index is meant,
// or outside what the field can hold raises an error naming the file and the field, so no
// conversion to an integer ever sees NaN, an infinity or a value out of its range.
#include <string>
#include <string_view>

#include "lua/value.hpp"

namespace game::content {

// The message of a number that does not fit its field: "<file>: <field> must be <what> (got <v>)".
std::string badNumber(std::string_view file, std::string_view field, std::string_view what, const lua::Value& got);

// A whole number from lo to hi.
long long wholeNumber(const lua::Value& v, std::string_view file, std::string_view field, long long lo, long long hi);
// A finite number.
double finiteNumber(const lua::Value& v, std::string_view file, std::string_view field);
// A finite number from lo to hi.
double numberWithin(const lua::Value& v, std::string_view file, std::string_view field, double lo, double hi);

}  // namespace game::content
