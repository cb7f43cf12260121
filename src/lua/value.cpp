/*
 * Implements checked access to a Value and the storage rules of Table. The typed accessors compare
 * the kind first and throw through wrongKind, while field and at answer nil for anything that is
 * not a table. Table keeps keys 1..n in a vector and the rest in a map, and set moves entries
 * between the two so that get can choose the part from the key alone.
 */
#include "lua/value.hpp"

#include <cmath>

#include "lua/error.hpp"

namespace lua {
namespace {

[[noreturn]] void wrongKind(Value::Kind want, Value::Kind got) {
  throw Error(std::string(Value::kindName(want)) + " expected, got " + Value::kindName(got));
}

// With n = 3, keys 1 and 3 pass while 0, 2.5 and 4 fail. Callers cast the key to an index only
// after this test, so the cast stays in range.
bool isArrayIndex(double k, std::size_t n) { return k >= 1 && k <= static_cast<double>(n) && std::floor(k) == k; }

}  // namespace

// One shared nil that outlives every table, which lets the lookups return a reference even for a
// missing key.
const Value& nilValue() {
  static const Value nil;
  return nil;
}

const char* Value::kindName(Kind k) {
  switch (k) {
    case Kind::Nil: return "nil";
    case Kind::Boolean: return "boolean";
    case Kind::Number: return "number";
    case Kind::String: return "string";
    case Kind::Table: return "table";
    case Kind::Function: return "function";
    case Kind::Handle: return "handle";
  }
  return "?";
}

bool Value::asBoolean() const {
  if (kind() != Kind::Boolean) wrongKind(Kind::Boolean, kind());
  return std::get<bool>(v_);
}
double Value::asNumber() const {
  if (kind() != Kind::Number) wrongKind(Kind::Number, kind());
  return std::get<double>(v_);
}
const std::string& Value::asString() const {
  if (kind() != Kind::String) wrongKind(Kind::String, kind());
  return std::get<std::string>(v_);
}
const TablePtr& Value::tablePtr() const {
  if (kind() != Kind::Table) wrongKind(Kind::Table, kind());
  return std::get<TablePtr>(v_);
}
const Table& Value::asTable() const { return *tablePtr(); }
// Copies of a table Value share one Table, so a change made through this reference shows in all of
// them.
Table& Value::asTable() { return *tablePtr(); }
const FunctionRef& Value::asFunction() const {
  if (kind() != Kind::Function) wrongKind(Kind::Function, kind());
  return std::get<FunctionRef>(v_);
}
const Handle& Value::asHandle() const {
  if (kind() != Kind::Handle) wrongKind(Kind::Handle, kind());
  return std::get<Handle>(v_);
}

const Value& Value::field(std::string_view key) const { return isTable() ? asTable().get(key) : nilValue(); }
const Value& Value::at(double key) const { return isTable() ? asTable().get(key) : nilValue(); }

const Value& Table::get(std::string_view key) const {
  auto it = hash.find(Key(std::string(key)));
  return it == hash.end() ? nilValue() : it->second;
}

const Value& Table::get(double key) const {
  if (isArrayIndex(key, array.size())) return array[static_cast<std::size_t>(key) - 1];
  auto it = hash.find(Key(key));
  return it == hash.end() ? nilValue() : it->second;
}

void Table::set(const Key& key, Value v) {
  if (const double* k = std::get_if<double>(&key)) {
    if (isArrayIndex(*k, array.size())) {
      // Storing nil here leaves a hole: the array keeps its length, and size() skips the slot.
      array[static_cast<std::size_t>(*k) - 1] = std::move(v);
      return;
    }
    // With array size 1 and key 3 in the hash, setting key 2 appends it and then pulls 3 across,
    // giving size 3. Without that move, get(3) would look in the array and miss the entry. Growing
    // the array can invalidate references that get returned earlier.
    if (*k == static_cast<double>(array.size() + 1) && !v.isNil()) {
      array.push_back(std::move(v));
      // Entries that now continue the array move over from the hash part.
      for (auto it = hash.find(Key(static_cast<double>(array.size() + 1))); it != hash.end();
           it = hash.find(Key(static_cast<double>(array.size() + 1)))) {
        array.push_back(std::move(it->second));
        hash.erase(it);
      }
      return;
    }
  }
  if (v.isNil())
    hash.erase(key);
  else
    hash[key] = std::move(v);
}

std::size_t Table::size() const {
  std::size_t n = hash.size() + numbers.size();
  for (const auto& v : array) n += !v.isNil();
  return n;
}

}  // namespace lua
