#pragma once
// What the block tables share: rows found by name, and turned rows, which name the row they turn
// and the turn in degrees counter-clockwise and take everything else from that base row (the rig
// builds the base's body and turns it with PhysicsActor::makeVariant).
#include <string_view>

namespace game {

// A turned row of a table of Def (a plain definition with a name, a base and a turn).
template <class Def>
constexpr Def turnedRow(std::string_view name, std::string_view base, double turn) {
  Def d;
  d.name = name;
  d.base = base;
  d.turn = turn;
  return d;
}

// The table's row of that name; null when there is none.
template <class Table>
const typename Table::value_type* findRow(const Table& table, std::string_view name) {
  for (const auto& d : table)
    if (d.name == name) return &d;
  return nullptr;
}

// The row a turned row turns: the row itself when it turns nothing or its base is not in the table.
template <class Table>
const typename Table::value_type& baseRow(const Table& table, const typename Table::value_type& def) {
  if (def.base.empty()) return def;
  const auto* b = findRow(table, def.base);
  return b ? *b : def;
}

}  // namespace game
