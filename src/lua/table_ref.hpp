#pragma once
// A live Lua table held from C++: an environment that chunks run in, or the globals. Unlike a
// Value table it is not a copy: names set here are seen by the functions that run in it.
#include <string_view>

#include "lua/read_options.hpp"
#include "lua/registry_ref.hpp"
#include "lua/value.hpp"

namespace lua {

class TableRef {
 public:
  TableRef() = default;
  explicit TableRef(detail::RegistryRef ref) : ref_(std::move(ref)) {}

  bool valid() const { return ref_.valid(); }
  // What the table itself holds under the name (no fall-back to the globals).
  Value get(std::string_view name) const;
  Value get(std::string_view name, const ReadOptions& read) const;
  // The name as code running in this table sees it: its own entry, else what its view falls back to.
  Value lookup(std::string_view name) const;
  // Stores into the table itself (nil removes).
  void set(std::string_view name, const Value& v) const;
  // Stores another live table (or this one) under the name.
  void setTable(std::string_view name, const TableRef& t) const;
  // The whole table copied out as a Value (cycles refused).
  Value copy() const;

  const detail::RegistryRef& ref() const { return ref_; }

 private:
  detail::RegistryRef ref_;
};

}  // namespace lua
