#pragma once
// A value crossing the content boundary: nil, boolean, number, string (any bytes, NULs included),
// table, function or engine handle. Tables are read out of Lua as plain data trees (an array part
// for keys 1..n and a hash part for the other string and number keys), which keeps big map files
// fast to walk from C++; cyclic tables are refused. A table met twice in one read is shared, not
// copied, and one read holds at most a few million entries counting every place a shared table
// appears, so no walk over the result can blow up.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "lua/function_ref.hpp"
#include "lua/handle.hpp"

namespace lua {

struct Table;
using TablePtr = std::shared_ptr<Table>;

class Value {
 public:
  enum class Kind { Nil, Boolean, Number, String, Table, Function, Handle };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  template <class N>
  requires(std::is_arithmetic_v<N> && !std::is_same_v<N, bool>) Value(N n) : v_(static_cast<double>(n)) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(TablePtr t) : v_(std::move(t)) {}
  Value(FunctionRef f) : v_(std::move(f)) {}
  Value(Handle h) : v_(std::move(h)) {}

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool isNil() const { return kind() == Kind::Nil; }
  bool isNumber() const { return kind() == Kind::Number; }
  bool isString() const { return kind() == Kind::String; }
  bool isTable() const { return kind() == Kind::Table; }
  bool isFunction() const { return kind() == Kind::Function; }
  // Lua truth: everything but nil and false.
  bool truthy() const { return !isNil() && !(kind() == Kind::Boolean && std::get<bool>(v_) == false); }

  // Typed access; the wrong kind throws lua::Error naming what was expected and found.
  bool asBoolean() const;
  double asNumber() const;
  const std::string& asString() const;
  const Table& asTable() const;
  Table& asTable();
  const TablePtr& tablePtr() const;
  const FunctionRef& asFunction() const;
  const Handle& asHandle() const;

  // Entries of a table value; nil when this is not a table or has no such entry.
  const Value& field(std::string_view key) const;
  const Value& at(double key) const;

  static const char* kindName(Kind k);

 private:
  std::variant<std::monostate, bool, double, std::string, TablePtr, FunctionRef, Handle> v_;
};

struct Table {
  using Key = std::variant<double, std::string>;
  std::vector<Value> array;   // keys 1..array.size()
  std::map<Key, Value> hash;  // every other key
  // A long list of numbers under the keys 1..n, read packed when the read asked for it (see
  // ReadOptions); `array` and `hash` are then empty, and get() finds none of its entries.
  std::vector<double> numbers;

  static TablePtr make() { return std::make_shared<Table>(); }
  const Value& get(std::string_view key) const;
  const Value& get(double key) const;
  void set(const Key& key, Value v);
  // Entries with a non-nil value in both parts, and the packed numbers.
  std::size_t size() const;
};

const Value& nilValue();

}  // namespace lua
