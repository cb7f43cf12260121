#pragma once
// A debug dump of a content table in the log: every entry as "key = value," one per line, nested
// tables indented by a tab per level, between two lines of dashes.
#include "lua/value.hpp"

namespace game::util {

void printTable(const lua::Value& t);

}  // namespace game::util
