#pragma once
// The legacy high-score service's table text: one or more numbered tables ("blocks") that the
// service writes as table literals, read here as data by a parser of our own, never run as code.
//
//   {                          the text: "{", the blocks, "}"
//   {                          a block: "{", one "[key]=value," line per pair, "},"
//   [1]={2},                   a reference to block 2 (blocks count from 1; block 1 is the root)
//   },
//   {
//   ["name"]="pig \"one\"",    texts in double quotes: \" \\ \<line break> \r \000 are the escapes
//   ["score"]="500",
//   },
//   }
//
// Keys are texts or numbers; values are texts, numbers (decimal) or references. Anything else
// (other escapes, a reference as a key, a reference to a block that does not exist, a cycle of
// references, tables nested more than 32 deep, text after the end) makes the whole text
// unreadable. White space between the parts
// is skipped.
#include <optional>
#include <string>
#include <string_view>

#include "lua/value.hpp"

namespace game::table_text {

// The root table, or nullopt when the text is not a table text.
std::optional<lua::Value> parse(std::string_view text);

// A text between double quotes with the escapes above.
std::string quote(std::string_view text);

}  // namespace game::table_text
