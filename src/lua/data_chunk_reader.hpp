#pragma once
// Reads a precompiled Lua 5.1 chunk as data, without the interpreter.
//
// Lua 5.1 does not verify bytecode, so a crafted chunk run by the real interpreter can escape any
// environment it is given. The save file is therefore never run: this reader checks the header
// against what this machine's Lua writes, accepts a main function without upvalues or nested
// functions whose code uses only what compiled table constructors use (LOADK, LOADBOOL, NEWTABLE,
// SETTABLE, SETLIST with its extended block number, RETURN; SETGLOBAL only in a settings file),
// simulates that code over a register file with every register and constant index checked, and
// gives the value of the first RETURN, which must be a table.
// The result is a tree: a table is stored into at most one other table and never into itself or
// anything inside it. A table nested deeper than maxDepth is dropped from its parent (with all it
// holds) and the rest is kept.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "lua/value.hpp"

namespace lua {

// One budget for the whole chunk. Every string copied into a register, a key or a value counts
// its bytes (the same constant used as a key in many tables counts once per table), every table
// and every entry counts its bookkeeping, so what the reader builds stays within maxBytes however
// the constants are reused.
struct DataChunkLimits {
  std::size_t maxBytes = 16u << 20;               // strings, tables and entries built, in bytes
  std::size_t maxTables = 100'000;                // tables made
  std::size_t maxEntries = 1'000'000;             // table entries set
  int maxDepth = 32;                              // nesting of tables
  static constexpr std::size_t kTableBytes = 96;  // what one table costs against maxBytes
  static constexpr std::size_t kEntryBytes = 64;  // what one entry costs against maxBytes
};

// The returned table, or nullopt with the reason in *error. *droppedTooDeep counts the tables cut
// off below maxDepth.
std::optional<lua::Value> readDataChunk(std::string_view bytes, std::string* error = nullptr,
                                        const DataChunkLimits& limits = {}, std::size_t* droppedTooDeep = nullptr);

// The same reader for a file of settings: besides `return { ... }`, plain assignments of constant
// values to names (`name = "text"`, SETGLOBAL), whose names then form the table. Nothing is run
// and no global is read.
std::optional<lua::Value> readAssignmentsChunk(std::string_view bytes, std::string* error = nullptr,
                                               const DataChunkLimits& limits = {});

}  // namespace lua
