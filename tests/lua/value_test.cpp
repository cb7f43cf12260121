// Values across the content boundary: map chunks of both export forms, big grids, cycles, bytes,
// functions and engine handles.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "lua/runtime.hpp"

namespace {

using lua::Table;
using lua::Value;

// Checks how values change form between Lua and C++ in both directions: tables, numbers, byte
// strings, functions and handles. Tests either read a chunk's result into a lua::Value and inspect
// it, or pass a C++ value to a Lua function and look at what comes back. The recursive comparison
// here serves the tests that need two whole tables to match. It follows nested tables without
// tracking where it has been, so its inputs must be free of cycles, and it looks at array and
// hash, which suits values read without packing.
bool same(const Value& a, const Value& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Value::Kind::Nil: return true;
    case Value::Kind::Boolean: return a.asBoolean() == b.asBoolean();
    case Value::Kind::Number: return a.asNumber() == b.asNumber();
    case Value::Kind::String: return a.asString() == b.asString();
    // Functions match by kind alone, whichever functions they are.
    case Value::Kind::Function: return true;
    case Value::Kind::Handle: return a.asHandle() == b.asHandle();
    case Value::Kind::Table: break;
  }
  const Table &x = a.asTable(), &y = b.asTable();
  // With equal sizes, the array loop stays in range for both tables, and finding each key of x in
  // y is enough, since y then has no room for an extra key.
  if (x.array.size() != y.array.size() || x.hash.size() != y.hash.size()) return false;
  for (std::size_t i = 0; i < x.array.size(); ++i)
    if (!same(x.array[i], y.array[i])) return false;
  for (const auto& [k, v] : x.hash) {
    auto it = y.hash.find(k);
    if (it == y.hash.end() || !same(v, it->second)) return false;
  }
  return true;
}

// Starts at the opening brace so that a test can put either an assignment to map or a return in
// front of the same text.
const char* const kMapBody = R"({
  version = "1.1", luaversion = "5.1", orientation = "orthogonal",
  width = 2, height = 2, tilewidth = 16, tileheight = 16,
  properties = {},
  tilesets = { { name = "objects", firstgid = 1, tilewidth = 16, tileheight = 16,
                 image = "resources/objects.png", tiles = { { id = 3, properties = { type = "pig" } } } } },
  layers = {
    { type = "tilelayer", name = "ground", visible = 1, opacity = 1, properties = {},
      encoding = "lua", data = { 1, 2, -2147483554, 0 } },
    { type = "objectgroup", name = "things", visible = 1,
      objects = { { name = "", type = "cannon", x = 32, y = 48, width = 16, height = 16,
                    properties = { id = "1" } } } },
  },
})";

struct LuaValues : ::testing::Test {
  lua::Runtime rt;
};

TEST_F(LuaValues, BothMapExportFormsReadIntoTheSameValue) {
  auto older =
      rt.readTable(rt.compileString(std::string("map = ") + kMapBody, "old.lua"), rt.newEmptyEnvironment(), "old.lua");
  auto newer =
      rt.readTable(rt.compileString(std::string("return ") + kMapBody, "new.lua"), rt.newEmptyEnvironment(), "new.lua");
  // The older form leaves its table in the global map and the newer one returns it; returned
  // records which way the table came.
  EXPECT_FALSE(older.returned);
  EXPECT_TRUE(newer.returned);
  EXPECT_TRUE(same(older.table, newer.table));

  const Value& m = newer.table;
  EXPECT_EQ(m.field("width").asNumber(), 2);
  // at counts from 1 as Lua does, while array counts from 0, so data.at(3) is array[2].
  const Value& data = m.field("layers").at(1).field("data");
  ASSERT_EQ(data.asTable().array.size(), 4u);
  EXPECT_EQ(data.at(3).asNumber(), -2147483554.0);  // exact in a double
  EXPECT_EQ(m.field("tilesets").at(1).field("tiles").at(1).field("properties").field("type").asString(), "pig");
  EXPECT_EQ(m.field("layers").at(2).field("objects").at(1).field("properties").field("id").asString(), "1");
  EXPECT_TRUE(m.field("missing").isNil());
  // An index past the end gives nil, just as a missing field does, and does not raise.
  EXPECT_TRUE(m.at(7).isNil());

  // This chunk neither returns a table nor sets map, so there is nothing to read.
  EXPECT_THROW(rt.readTable(rt.compileString("x = 1", "none.lua"), rt.newEmptyEnvironment(), "none.lua"), lua::Error);
}

TEST_F(LuaValues, BigGridsReadWhole) {
  // A small level map's layer: 225 x 64 cells.
  auto chunk = rt.compileString(
      "local d = {} for i = 1, 225 * 64 do d[i] = (i % 7 == 0) and 2147483648 + i or i % 5 end\n"
      "return { layers = { { data = d } } }",
      "grid.lua");
  auto t = rt.readTable(chunk, rt.newContentEnvironment(), "grid.lua");
  const auto& cells = t.table.field("layers").at(1).field("data").asTable().array;
  ASSERT_EQ(cells.size(), 225u * 64u);
  // An empty hash shows that all 14400 entries went into the array part.
  EXPECT_TRUE(t.table.field("layers").at(1).field("data").asTable().hash.empty());
  // cells[6] is Lua's index 7, the first multiple of 7, so it holds 2147483648 + 7, which is too
  // large for a signed 32-bit integer.
  EXPECT_EQ(cells[6].asNumber(), 2147483648.0 + 7);
  // 14400 leaves 1 when divided by 7, so the last cell takes the i % 5 branch and is 0.
  EXPECT_EQ(cells.back().asNumber(), static_cast<double>((225 * 64) % 5));
}

// Asked to, the reader packs long lists of numbers (a map's tile data) into Table::numbers, and
// reads every other table, a list with one entry that is no number or a key past the list among
// them, entry by entry as before. Packed lists go back into Lua whole.
TEST_F(LuaValues, LongNumberListsReadPackedWhenAsked) {
  lua::ReadOptions packed;
  // The list named short has 63 entries, one below this threshold, and so stays unpacked.
  packed.packNumberListsFrom = 64;
  auto read = [&](const std::string& body) {
    return rt.readTable(rt.compileString(body, "packed.lua"), rt.newContentEnvironment(), "packed.lua", "map", packed)
        .table;
  };
  auto t = read(
      "local d = {} for i = 1, 225 * 64 do d[i] = (i % 7 == 0) and 2147483648 + i or i % 5 end\n"
      "local s = {} for i = 1, 100 do s[i] = i end s[50] = 'x'\n"
      "local h = {} for i = 1, 100 do h[i] = i end h.name = 'h'\n"
      "local short = {} for i = 1, 63 do short[i] = i end\n"
      "return { data = d, mixed = s, named = h, short = short, again = d }");
  const auto& d = t.field("data").asTable();
  ASSERT_EQ(d.numbers.size(), 225u * 64u);
  EXPECT_TRUE(d.array.empty());
  EXPECT_EQ(d.numbers[6], 2147483648.0 + 7);
  // size counts the packed entries too, although array is empty.
  EXPECT_EQ(d.size(), 225u * 64u);
  EXPECT_EQ(t.field("again").tablePtr(), t.field("data").tablePtr());  // shared, not read twice
  EXPECT_EQ(t.field("mixed").asTable().array.size(), 100u);
  EXPECT_EQ(t.field("mixed").at(50).asString(), "x");
  EXPECT_TRUE(t.field("mixed").asTable().numbers.empty());
  EXPECT_EQ(t.field("named").asTable().array.size(), 100u);
  EXPECT_EQ(t.field("named").field("name").asString(), "h");
  EXPECT_EQ(t.field("short").asTable().array.size(), 63u);
  // Without the option nothing is packed.
  auto plain =
      rt.readTable(rt.compileString("local d = {} for i = 1, 100 do d[i] = i end return { data = d }", "p.lua"),
                   rt.newContentEnvironment(), "p.lua");
  EXPECT_EQ(plain.table.field("data").asTable().array.size(), 100u);
  // Back into Lua: the list is whole.
  auto env = rt.newContentEnvironment();
  // Sends the packed list back through the environment. Lua's t.data[7] must be the value that C++
  // holds at numbers[6].
  env.set("t", t);
  auto r = rt.runString("return #t.data, t.data[7], t.data[225 * 64]", "back.lua", env);
  EXPECT_EQ(r.at(0).asNumber(), 225.0 * 64);
  EXPECT_EQ(r.at(1).asNumber(), 2147483648.0 + 7);
  EXPECT_EQ(r.at(2).asNumber(), static_cast<double>((225 * 64) % 5));
}

TEST_F(LuaValues, CyclesAreRefusedAndSharingIsNot) {
  auto env = rt.newContentEnvironment();
  try {
    // t.a.back leads to t while t is still being read, which makes a cycle. The shared table
    // further down is also met twice, but neither path leads back into itself.
    rt.runString("local t = { a = { } } t.a.back = t return t", "cycle.lua", env);
    FAIL();
  } catch (const lua::Error& e) {
    EXPECT_NE(std::string(e.what()).find("cyclic"), std::string::npos) << e.what();
  }
  auto shared = rt.runString("local s = { 1 } return { a = s, b = s }", "shared.lua", env).at(0);
  EXPECT_EQ(shared.field("a").at(1).asNumber(), 1);
  EXPECT_EQ(shared.field("b").at(1).asNumber(), 1);

  // A cycle built in C++ is refused on the way in.
  auto t = Table::make();
  t->set(std::string("self"), Value(t));
  auto echo = rt.runString("return function(x) return x end", "echo.lua", env).at(0).asFunction();
  EXPECT_THROW(echo.call({Value(t)}), lua::Error);
  t->hash.clear();  // break the cycle so the table can be freed

  // Table keys may be strings or numbers, so a boolean key is refused. A coroutine is refused as
  // well, because Value has no kind for it.
  EXPECT_THROW(rt.runString("return { [true] = 1 }", "k.lua", env), lua::Error);
  EXPECT_THROW(rt.runString("return coroutine.create(function() end)", "co.lua", env), lua::Error);
  // Refusals in both directions must leave nothing behind on the Lua stack.
  EXPECT_EQ(lua_gettop(rt.state()), 0);
}

TEST_F(LuaValues, StringsKeepEveryByte) {
  // The explicit length is needed because the string contains a zero byte. Of its 8 bytes, the
  // second is 0 and the sixth is 0xff, which are the 0 and 255 that s:byte returns below.
  const std::string bytes("a\0b\x7f\x80\xff\xc3\xa9", 8);
  auto env = rt.newContentEnvironment();
  auto f = rt.runString("return function(s) return s, #s, s:byte(2), s:byte(6) end", "s.lua", env).at(0).asFunction();
  auto r = f.call({Value(bytes)});
  EXPECT_EQ(r.at(0).asString(), bytes);
  EXPECT_EQ(r.at(1).asNumber(), 8);
  EXPECT_EQ(r.at(2).asNumber(), 0);
  EXPECT_EQ(r.at(3).asNumber(), 255);
  EXPECT_EQ(rt.runString("return '\\0\\255'", "lit.lua", env).at(0).asString(), std::string("\0\xff", 2));
  // As table keys too.
  auto t = Table::make();
  t->set(bytes, Value(1));
  auto keyed = rt.runString("return function(t, k) return t[k] end", "k.lua", env).at(0).asFunction();
  // The lookup succeeds only if the table key and the argument become the same Lua string,
  // including the bytes after the zero.
  EXPECT_EQ(keyed.call({Value(t), Value(bytes)}).at(0).asNumber(), 1);
}

TEST_F(LuaValues, TablesGoInBothWays) {
  auto t = Table::make();
  t->array = {Value(10), Value("twenty")};
  t->set(3.0, Value(30));  // continues the array
  t->set(std::string("name"), Value("cannon"));
  // 2.5 is no list index, so it goes into the hash part and the array keeps its three entries.
  t->set(2.5, Value(true));
  EXPECT_EQ(t->array.size(), 3u);
  auto f =
      rt.runString("return function(t) return #t, t[2], t.name, t[2.5], t end", "t.lua", rt.newContentEnvironment())
          .at(0)
          .asFunction();
  auto r = f.call({Value(t)});
  EXPECT_EQ(r.at(0).asNumber(), 3);
  EXPECT_EQ(r.at(1).asString(), "twenty");
  EXPECT_EQ(r.at(2).asString(), "cannon");
  EXPECT_TRUE(r.at(3).asBoolean());
  EXPECT_TRUE(same(r.at(4), Value(t)));
  // asString does not convert: the first result is the number 3, so asking for a string raises,
  // although Lua itself would turn it into text.
  EXPECT_THROW(r.at(0).asString(), lua::Error);
}

TEST_F(LuaValues, HandlesPassThroughAndAreReleasedByTheCollector) {
  struct Sprite {
    int frame = 3;
  };
  auto sprite = std::make_shared<Sprite>();
  // The tag passed to a.object must match the one the handle was made with; a mismatch becomes an
  // argument error.
  rt.registerFunction("frameOf",
                      [](lua::Args& a) -> std::vector<Value> { return {Value(a.object<Sprite>(1, "Sprite")->frame)}; });
  auto env = rt.newContentEnvironment();
  // kept is a global of env, so the handle stays reachable from Lua after the call returns. The
  // comparison checks that the stored handle still equals the argument.
  auto keep = rt.runString("return function(h) kept = { h } return frameOf(h), h == kept[1], tostring(h):sub(1, 7) end",
                           "h.lua", env)
                  .at(0)
                  .asFunction();
  auto r = keep.call({Value(lua::Handle::of("Sprite", sprite))});
  EXPECT_EQ(r.at(0).asNumber(), 3);
  EXPECT_TRUE(r.at(1).asBoolean());
  EXPECT_EQ(r.at(2).asString(), "Sprite:");
  // The handle gives back the same shared object, not a copy of it.
  EXPECT_EQ(env.get("kept").at(1).asHandle().as<Sprite>("Sprite"), sprite);

  // Wrong tag: an argument error in Lua.
  auto wrong = rt.runString("return function(h) return pcall(frameOf, h) end", "w.lua", env).at(0).asFunction();
  // The same sprite under another tag is refused, so the tag decides here and not the object
  // behind it.
  auto w = wrong.call({Value(lua::Handle::of("Layer", sprite))});
  EXPECT_FALSE(w.at(0).asBoolean());
  EXPECT_NE(w.at(1).asString().find("Sprite expected"), std::string::npos) << w.at(1).asString();

  const long before = sprite.use_count();
  env.set("kept", Value());
  w.clear();
  // Clearing kept only makes the handle unreachable; its share of the sprite is released when the
  // collector finalizes it. The collection must therefore come before the counts are checked.
  rt.collectGarbage();
  EXPECT_LT(sprite.use_count(), before);
  // The one remaining owner is the local sprite, so the handles made for both calls have let go as
  // well.
  EXPECT_EQ(sprite.use_count(), 1);
}

}  // namespace
