#pragma once
// How a read of Lua data into Values shapes what it reads.
#include <cstddef>

namespace lua {

struct ReadOptions {
  // A table of at least this many entries, all of them numbers under the keys 1..n, is read as a
  // packed list (Table::numbers) instead of one Value per entry: the tile data of a map's layers.
  // 0 reads every table entry by entry.
  std::size_t packNumberListsFrom = 0;
};

}  // namespace lua
