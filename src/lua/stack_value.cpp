#include "lua/stack_value.hpp"

#include <algorithm>
#include <cmath>
#include <lua.hpp>
#include <unordered_map>
#include <unordered_set>

#include "lua/error.hpp"

namespace lua::detail {
namespace {

constexpr int kMaxDepth = 200;
// Entries one conversion may produce, counting a shared table once per place it appears: the
// bound on what any walk over the result visits. A map of 225 x 64 cells in a dozen layers is well
// under it.
constexpr std::size_t kMaxEntries = 4'000'000;

struct Reader {
  lua_State* L;
  ReadOptions options;
  std::unordered_set<const void*> open;  // tables being read: meeting one again is a cycle
  // Tables already read, met again elsewhere in the tree: shared, not copied, with the entries
  // their whole subtree holds.
  std::unordered_map<const void*, std::pair<TablePtr, std::size_t>> done;
  std::size_t entries = 0;  // of the whole result, shared subtrees counted at each place

  void count(std::size_t n) {
    entries += n;
    if (entries > kMaxEntries) throw Error("table holds too many entries (a table shared too often?)");
  }

  Value read(int idx, int depth) {
    switch (lua_type(L, idx)) {
      case LUA_TNIL: return {};
      case LUA_TBOOLEAN: return Value(lua_toboolean(L, idx) != 0);
      case LUA_TNUMBER: return Value(lua_tonumber(L, idx));
      case LUA_TSTRING: {
        std::size_t n = 0;
        const char* s = lua_tolstring(L, idx, &n);
        return Value(std::string(s, n));
      }
      case LUA_TTABLE: return Value(readTable(idx, depth));
      case LUA_TFUNCTION: return Value(FunctionRef(RegistryRef::fromStack(L, idx)));
      case LUA_TUSERDATA:
        if (const Handle* h = toHandle(L, idx)) return Value(*h);
        throw Error("cannot pass a foreign userdata value");
      default: throw Error(std::string("cannot pass a ") + lua_typename(L, lua_type(L, idx)) + " value");
    }
  }

  TablePtr readTable(int idx, int depth) {
    if (idx < 0) idx = lua_gettop(L) + idx + 1;
    const void* id = lua_topointer(L, idx);
    if (depth > kMaxDepth) throw Error("table nested too deeply");
    if (auto it = done.find(id); it != done.end()) {
      count(it->second.second);
      return it->second.first;
    }
    if (!open.insert(id).second) throw Error("cyclic table");
    if (!lua_checkstack(L, 4)) throw Error("stack overflow while reading a table");
    const std::size_t before = entries;
    auto t = Table::make();
    const std::size_t n = lua_objlen(L, idx);
    count(n);
    if (options.packNumberListsFrom && n >= options.packNumberListsFrom && readPacked(idx, n, t->numbers)) {
      open.erase(id);
      done.emplace(id, std::make_pair(t, entries - before));
      return t;
    }
    t->array.reserve(n);
    for (std::size_t i = 1; i <= n; ++i) {
      lua_rawgeti(L, idx, static_cast<int>(i));
      t->array.push_back(read(-1, depth + 1));
      lua_pop(L, 1);
    }
    lua_pushnil(L);
    while (lua_next(L, idx)) {
      // key at -2, value at -1; never lua_tolstring a number key (it would confuse lua_next).
      const int kt = lua_type(L, -2);
      if (kt == LUA_TNUMBER) {
        const double k = lua_tonumber(L, -2);
        if (!(k >= 1 && k <= static_cast<double>(n) && static_cast<double>(static_cast<std::size_t>(k)) == k)) {
          count(1);
          t->hash.emplace(Table::Key(k), read(-1, depth + 1));
        }
      } else if (kt == LUA_TSTRING) {
        std::size_t len = 0;
        const char* s = lua_tolstring(L, -2, &len);
        count(1);
        t->hash.emplace(Table::Key(std::string(s, len)), read(-1, depth + 1));
      } else {
        lua_pop(L, 2);
        throw Error(std::string("cannot pass a table with a ") + lua_typename(L, kt) + " key");
      }
      lua_pop(L, 1);
    }
    open.erase(id);
    done.emplace(id, std::make_pair(t, entries - before));
    return t;
  }

  // True, with the n numbers in `out`, when the entries under the keys 1..n are all numbers and
  // no entry follows the nth; false (out empty, the stack as it was) otherwise. The keys are
  // read straight by index, a run of them pushed at once and the stack reset once per run, and
  // one step of the table walk from key n checks that nothing else is there: a list that a
  // constructor made keeps all n entries in the table's array part, which the walk visits before
  // every other key. (A table filled key by key may keep its last keys in the hash part, where
  // that one step cannot see every other key: only the tile lists of maps are read packed, and
  // nothing reads any other key of those.)
  bool readPacked(int idx, std::size_t n, std::vector<double>& out) {
    constexpr int kRun = 256;
    if (!lua_checkstack(L, kRun)) return false;
    const int base = lua_gettop(L);
    out.resize(n);
    double* to = out.data();
    for (std::size_t first = 1; first <= n; first += kRun) {
      const int count = static_cast<int>(std::min<std::size_t>(kRun, n - first + 1));
      for (int k = 0; k < count; ++k) lua_rawgeti(L, idx, static_cast<int>(first) + k);
      for (int slot = base + 1; slot <= base + count; ++slot) {
        if (lua_type(L, slot) != LUA_TNUMBER) {
          lua_settop(L, base);
          out.clear();
          return false;
        }
        *to++ = lua_tonumber(L, slot);
      }
      lua_settop(L, base);
    }
    lua_pushnumber(L, static_cast<lua_Number>(n));
    if (lua_next(L, idx)) {
      lua_settop(L, base);
      out.clear();
      return false;
    }
    return true;
  }
};

struct Pusher {
  lua_State* L;
  std::unordered_set<const Table*> open;

  void push(const Value& v, int depth) {
    if (!lua_checkstack(L, 3)) throw Error("stack overflow while passing a table");
    switch (v.kind()) {
      case Value::Kind::Nil: lua_pushnil(L); return;
      case Value::Kind::Boolean: lua_pushboolean(L, v.asBoolean()); return;
      case Value::Kind::Number: lua_pushnumber(L, v.asNumber()); return;
      case Value::Kind::String: lua_pushlstring(L, v.asString().data(), v.asString().size()); return;
      case Value::Kind::Function: pushFunction(v.asFunction()); return;
      case Value::Kind::Handle: pushHandle(L, v.asHandle()); return;
      case Value::Kind::Table: pushTable(v.asTable(), depth); return;
    }
  }

  void pushFunction(const FunctionRef& f) {
    auto core = f.ref().core();
    if (!core || core.get() != coreOf(L)) throw Error("function of another (or a closed) interpreter");
    f.ref().push(L);
  }

  void pushTable(const Table& t, int depth) {
    if (depth > kMaxDepth) throw Error("table nested too deeply");
    if (!open.insert(&t).second) throw Error("cyclic table");
    lua_createtable(L, static_cast<int>(t.array.size() + t.numbers.size()), static_cast<int>(t.hash.size()));
    const int top = lua_gettop(L);
    try {
      for (std::size_t i = 0; i < t.array.size(); ++i) {
        push(t.array[i], depth + 1);
        lua_rawseti(L, top, static_cast<int>(i + 1));
      }
      for (std::size_t i = 0; i < t.numbers.size(); ++i) {
        lua_pushnumber(L, t.numbers[i]);
        lua_rawseti(L, top, static_cast<int>(i + 1));
      }
      for (const auto& [k, val] : t.hash) {
        if (const double* d = std::get_if<double>(&k)) {
          if (std::isnan(*d)) throw Error("table key is not a number (NaN)");
          lua_pushnumber(L, *d);
        } else {
          const auto& s = std::get<std::string>(k);
          lua_pushlstring(L, s.data(), s.size());
        }
        push(val, depth + 1);
        lua_rawset(L, top);
      }
    } catch (...) {
      lua_settop(L, top - 1);
      throw;
    }
    open.erase(&t);
  }
};

}  // namespace

void pushValue(lua_State* L, const Value& v) { Pusher{L, {}}.push(v, 0); }

Value readValue(lua_State* L, int idx, const ReadOptions& options) {
  const int top = lua_gettop(L);
  if (idx < 0) idx = top + idx + 1;
  try {
    Reader reader{L, options, {}, {}, 0};
    return reader.read(idx, 0);
  } catch (...) {
    lua_settop(L, top);
    throw;
  }
}

}  // namespace lua::detail
