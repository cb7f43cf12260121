// The save's chunk writer and its data-only reader: exact round trips through the real compiler,
// and chunks that do anything but build tables are refused without running.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "lua/data_chunk_reader.hpp"
#include "lua/data_chunk_writer.hpp"
#include "shell/save_file.hpp"
#include "shell_test_support.hpp"

namespace {

using lua::Table;
using lua::Value;
using namespace shelltest;

// Sends trees of Lua values through the save's path and back: the writer turns a tree into source
// text, the compiler turns that into a chunk, and the reader rebuilds the tree from the chunk's
// instructions. One group of tests compares the rebuilt tree with the first one, and another gives
// the reader compiled or hand-assembled chunks that it must refuse with an error text. The largest
// trees go through the save file functions instead, which must accept what fits the budget and
// refuse what does not.
const char kAwkwardBytes[] =
    "q\"uote\\back\nline\r\0nul]]x[[y\x7f\x80\xc3\xa9\xff\x01"
    "9";
// The length is given because the text holds a zero byte, which would end a plain C string; the 1
// taken off is the literal's own terminator. The literal is split before the 9 because a hex
// escape takes every hex digit that follows it.
const std::string kAwkward(kAwkwardBytes, sizeof kAwkwardBytes - 1);

Value richTree() {
  auto t = Table::make();
  t->set(std::string("text"), Value(kAwkward));
  t->set(std::string("version"), Value(2.13));
  t->set(std::string("coins"), Value(1234567));
  t->set(std::string("third"), Value(1.0 / 3.0));
  t->set(std::string("negative"), Value(-42.5));
  t->set(std::string("huge"), Value(1e300));
  // This is 2^53 + 1, which a double cannot hold; the literal becomes 9007199254740992, and that
  // is the value which must come back.
  t->set(std::string("bigWhole"), Value(9007199254740993.0));
  t->set(std::string("infinite"), Value(std::numeric_limits<double>::infinity()));
  t->set(std::string("minusInfinite"), Value(-std::numeric_limits<double>::infinity()));
  t->set(std::string("yes"), Value(true));
  t->set(std::string("no"), Value(false));
  // A reserved word cannot stand as a bare name in a table constructor, so the writer has to quote
  // this key, as it does the one with a space.
  t->set(std::string("end"), Value("reserved word as key"));
  t->set(std::string("with space"), Value(""));
  t->set(1.5, Value("fractional key"));
  t->set(-3.0, Value("negative key"));
  auto list = Table::make();
  // Lua 5.1 stores list items in blocks of 50, so 120 items take three SETLIST steps of 50, 50 and
  // 20. Every third item is true, the others are numbers: item 3 is true, item 4 is 5.
  for (int i = 1; i <= 120; ++i) list->set(static_cast<double>(i), Value(i % 3 == 0 ? Value(true) : Value(i * 1.25)));
  t->set(std::string("list"), Value(list));
  auto sparse = Table::make();
  // The array part is filled directly so that position 2 really holds nil; the writer must keep
  // the gap, or the 3 would move up to position 2.
  sparse->array = {Value(1), Value(), Value(3)};  // a hole inside the array part
  t->set(std::string("sparse"), Value(sparse));
  auto deep = Table::make();
  deep->set(std::string("a"), Value(Table::make()));
  deep->get("a").tablePtr()->set(std::string("b"), Value("leaf"));
  t->set(std::string("deep"), Value(deep));
  // Enough distinct constants to pass the 256 that SETTABLE can name directly.
  auto many = Table::make();
  // 400 keys and 400 values make 800 different strings, so the later stores must first bring their
  // constants into registers with LOADK.
  for (int i = 0; i < 400; ++i) many->set("k" + std::to_string(i), Value("v" + std::to_string(i)));
  t->set(std::string("many"), Value(many));
  return Value(t);
}

// Walks a and looks each entry up in b, so an entry may sit in the array part of one table and the
// hash part of the other. Entries found only in b are left to the size check. A difference in kind
// returns at once, before an accessor of the wrong kind is called, and where grows into the path
// of the entry that failed.
void expectSame(const Value& a, const Value& b, const std::string& where) {
  ASSERT_EQ(a.kind(), b.kind()) << where;
  switch (a.kind()) {
    case Value::Kind::Boolean: EXPECT_EQ(a.asBoolean(), b.asBoolean()) << where; break;
    case Value::Kind::Number:
      // Bit for bit: the same double, sign of zero included.
      EXPECT_TRUE(a.asNumber() == b.asNumber() && std::signbit(a.asNumber()) == std::signbit(b.asNumber()))
          << where << ": " << a.asNumber() << " vs " << b.asNumber();
      break;
    case Value::Kind::String: EXPECT_EQ(a.asString(), b.asString()) << where; break;
    case Value::Kind::Table: {
      const Table& x = a.asTable();
      const Table& y = b.asTable();
      EXPECT_EQ(x.size(), y.size()) << where;
      for (std::size_t i = 0; i < x.array.size(); ++i)
        if (!x.array[i].isNil())
          expectSame(x.array[i], y.get(static_cast<double>(i + 1)), where + "[" + std::to_string(i + 1) + "]");
      for (const auto& [k, v] : x.hash) {
        if (const auto* s = std::get_if<std::string>(&k))
          expectSame(v, y.get(*s), where + "." + *s);
        else
          expectSame(v, y.get(std::get<double>(k)), where + "[#]");
      }
      break;
    }
    default: FAIL() << where << ": unexpected kind";
  }
}

// A failed compile is recorded as a test failure and gives an empty string, so the caller goes on
// with bytes that are no chunk.
std::string compiled(const std::string& source) {
  std::string error;
  auto chunk = lua::compileChunk(source, &error);
  EXPECT_TRUE(chunk) << error;
  return chunk.value_or("");
}

TEST(DataChunk, RichTreeRoundTripsExactly) {
  const Value tree = richTree();
  std::string error;
  auto source = lua::dataChunkSource(tree, &error);
  ASSERT_TRUE(source) << error;
  // The comma is part of the search so that the number must end there: a longer form such as
  // 2.1299999999999999 would not match.
  EXPECT_NE(source->find("version=2.13,"), std::string::npos) << "shortest exact digits";
  EXPECT_NE(source->find("coins=1234567,"), std::string::npos) << "whole numbers as integers";
  auto back = lua::readDataChunk(compiled(*source), &error);
  ASSERT_TRUE(back) << error;
  expectSame(tree, *back, "root");
  EXPECT_EQ(back->field("text").asString(), kAwkward);
  EXPECT_TRUE(back->field("sparse").at(2).isNil());
  EXPECT_EQ(back->field("sparse").at(3).asNumber(), 3);
}

TEST(DataChunk, CompiledOutputUsesOnlyTableBuildingOpcodes) {
  // The reader's opcode set is what the compiler makes of the writer's text.
  auto source = lua::dataChunkSource(richTree());
  ASSERT_TRUE(source);
  const std::string dump = compiled(*source);
  // Byte 8 of a Lua 5.1 header is the size of size_t, which sets the width of the source name's
  // length field. With 8 bytes the instruction count starts at 12 + 8 + 1 + 8 + 4 = 33 and the
  // first instruction at 37.
  const unsigned sizeT = static_cast<unsigned char>(dump[8]);
  std::size_t at = 12 + sizeT + 1 + 8 + 4;  // header, source "", line numbers, four bytes
  std::int32_t n;
  // The offset need not be a multiple of 4, so the integers are copied out rather than read
  // through a pointer.
  std::memcpy(&n, dump.data() + at, 4);
  std::set<unsigned> ops;
  for (std::int32_t i = 0; i < n; ++i) {
    std::uint32_t ins;
    std::memcpy(&ins, dump.data() + at + 4 + 4 * i, 4);
    // The low six bits of a Lua 5.1 instruction are its opcode.
    ops.insert(ins & 0x3F);
  }
  // No arithmetic opcode is in the set, so negative and infinite numbers must be written in a form
  // that the compiler folds into constants. The test asks for equality, so it also fails when the
  // tree no longer brings out one of the six.
  EXPECT_EQ(ops, (std::set<unsigned>{LOADK, LOADBOOL, SETTABLE, NEWTABLE, RETURN, SETLIST}));
}

TEST(DataChunk, WriterRefusesWhatIsNotPlainData) {
  auto t = Table::make();
  t->set(std::string("nan"), Value(std::nan("")));
  EXPECT_FALSE(lua::dataChunkSource(Value(t)));

  auto cyclic = Table::make();
  cyclic->set(std::string("self"), Value(cyclic));
  std::string error;
  EXPECT_FALSE(lua::dataChunkSource(Value(cyclic), &error));
  EXPECT_NE(error.find("itself"), std::string::npos);
  cyclic->hash.clear();  // break the cycle so it is freed

  auto deep = Table::make();
  auto cur = deep;
  // The root and 40 tables below it make 41 levels. The writer refuses such a tree whole, while
  // the reader cuts one off and keeps the rest.
  for (int i = 0; i < 40; ++i) {
    auto next = Table::make();
    cur->set(std::string("x"), Value(next));
    cur = next;
  }
  EXPECT_FALSE(lua::dataChunkSource(Value(deep)));
}

// Chunks compiled from real source that do more than build data: none runs, all are refused.
TEST(DataChunk, RefusesCompiledCodeThatDoesAnythingElse) {
  const char* sources[] = {
      "os.execute('touch /tmp/pelloquin-pwned') return {}",  // GETGLOBAL, CALL
      "return {a = b}",                                      // reads a global
      "x = 1 return {}",                                     // writes a global
      "return {f = function() end}",                         // nested function
      "return {n = #'abc'}",                                 // an operator at run time
      "return setmetatable({}, {})",                         // a call
      "local t = {} return t.missing",                       // GETTABLE
      "return 'text'",                                       // not a table
      "return",                                              // nothing
      "return {}, {}",                                       // two values
  };
  // Every source here is valid Lua and compiles, so the refusal has to come from the reader.
  for (const char* src : sources) {
    std::string error;
    EXPECT_FALSE(lua::readDataChunk(compiled(src), &error)) << src;
    EXPECT_FALSE(error.empty()) << src;
  }
  // The first source would have created this file had reading it run its code.
  EXPECT_FALSE(std::filesystem::exists("/tmp/pelloquin-pwned"));
}

TEST(DataChunk, RefusesMalformedAndHostileBytes) {
  // The altered copies below start from a chunk that is known to read, so a refusal comes from the
  // changed byte alone.
  const std::string good = compiled("return {a = 1, 'b'}");
  ASSERT_TRUE(lua::readDataChunk(good));

  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string wrongVersion = good;
  // Byte 4 holds the version, 0x51 for Lua 5.1.
  wrongVersion[4] = 0x52;
  std::string wrongNumberSize = good;
  // Byte 10 is the size of a number: 8 for a double, so 4 announces another number format.
  wrongNumberSize[10] = 4;
  std::vector<Case> cases = {
      {"empty", ""},
      {"source text", "return {a = 1}"},
      {"garbage", std::string("\x1bLu\x00\xff\xfe garbage", 14)},
      {"wrong version", wrongVersion},
      {"wrong number size", wrongNumberSize},
      {"truncated", good.substr(0, good.size() - 3)},
      {"trailing bytes", good + "x"},
  };
  // Hand-made chunks: each breaks one rule of the reader.
  auto table = [](std::vector<std::uint32_t> code, std::vector<Constant> k = {}, unsigned stack = 2) {
    // Upvalues and nested functions keep their defaults here; the two cases that need them call
    // assemble themselves. RETURN with operands 0, 2 in the cases below hands back one value,
    // register 0, since the second operand is the count plus one.
    return assemble({std::move(code), std::move(k), stack});
  };
  cases.push_back({"GETGLOBAL", table({iABx(GETGLOBAL, 0, 0), iABC(RETURN, 0, 2, 0)}, {kstr("os")})});
  cases.push_back({"CALL", table({iABC(NEWTABLE, 0, 0, 0), iABC(CALL, 0, 1, 1), iABC(RETURN, 0, 2, 0)})});
  cases.push_back({"MOVE", table({iABC(NEWTABLE, 0, 0, 0), iABC(MOVE, 1, 0, 0), iABC(RETURN, 1, 2, 0)})});
  cases.push_back({"register out of range", table({iABC(NEWTABLE, 200, 0, 0), iABC(RETURN, 200, 2, 0)})});
  // An operand without K added names a register, so 100 lies far outside the two this chunk
  // declares.
  cases.push_back({"RK register out of range",
                   table({iABC(NEWTABLE, 0, 0, 0), iABC(SETTABLE, 0, 100, K + 0), iABC(RETURN, 0, 2, 0)}, {knum(1)})});
  cases.push_back(
      {"constant out of range", table({iABC(NEWTABLE, 0, 0, 0), iABx(LOADK, 1, 7), iABC(RETURN, 0, 2, 0)}, {knum(1)})});
  // The stack is as large as Lua 5.1 allows, yet 511 items would need registers 1 to 511.
  cases.push_back(
      {"huge SETLIST", table({iABC(NEWTABLE, 0, 0, 0), iABC(SETLIST, 0, 511, 511), iABC(RETURN, 0, 2, 0)}, {}, 250)});
  // A count of 0 means every register up to the stack top, which only an open call or a vararg
  // sets.
  cases.push_back(
      {"SETLIST to the top", table({iABC(NEWTABLE, 0, 0, 0), iABC(SETLIST, 0, 0, 1), iABC(RETURN, 0, 2, 0)})});
  // A block operand of 0 says that the next code word holds the block number, but the instruction
  // after it is missing here.
  cases.push_back({"SETLIST without its block number", table({iABC(NEWTABLE, 0, 0, 0), iABC(SETLIST, 0, 1, 0)})});
  cases.push_back({"SETLIST with block number 0",
                   table({iABC(NEWTABLE, 0, 0, 0), iABC(SETLIST, 0, 1, 0), 0, iABC(RETURN, 0, 2, 0)})});
  cases.push_back({"SETGLOBAL in a save",
                   table({iABC(NEWTABLE, 0, 0, 0), iABx(SETGLOBAL, 0, 0), iABC(RETURN, 0, 2, 0)}, {kstr("x")})});
  // A nonzero last operand makes LOADBOOL skip the next instruction, which is a jump and not data.
  cases.push_back(
      {"conditional LOADBOOL", table({iABC(NEWTABLE, 0, 0, 0), iABC(LOADBOOL, 1, 1, 1), iABC(RETURN, 0, 2, 0)})});
  cases.push_back({"store into a non-table",
                   table({iABx(LOADK, 0, 0), iABC(SETTABLE, 0, K + 0, K + 0), iABC(RETURN, 0, 2, 0)}, {kstr("s")})});
  cases.push_back({"table inside itself",
                   table({iABC(NEWTABLE, 0, 0, 0), iABC(SETTABLE, 0, K + 0, 0), iABC(RETURN, 0, 2, 0)}, {kstr("me")})});
  cases.push_back({"two tables inside each other",
                   table({iABC(NEWTABLE, 0, 0, 0), iABC(NEWTABLE, 1, 0, 0), iABC(SETTABLE, 0, K + 0, 1),
                          iABC(SETTABLE, 1, K + 0, 0), iABC(RETURN, 0, 2, 0)},
                         {kstr("x")})});
  // The reader accepts trees only, so a table may have one parent even where sharing it would form
  // no cycle.
  cases.push_back(
      {"one table stored twice", table({iABC(NEWTABLE, 0, 0, 0), iABC(NEWTABLE, 1, 0, 0), iABC(SETTABLE, 0, K + 0, 1),
                                        iABC(SETTABLE, 0, K + 1, 1), iABC(RETURN, 0, 2, 0)},
                                       {kstr("x"), kstr("y")})});
  cases.push_back({"table as key", table({iABC(NEWTABLE, 0, 0, 0), iABC(NEWTABLE, 1, 0, 0), iABC(SETTABLE, 0, 1, K + 0),
                                          iABC(RETURN, 0, 2, 0)},
                                         {knum(1)})});
  // Register 1 is within the declared stack but never written, so it still holds nil when it is
  // used as a key.
  cases.push_back(
      {"nil key", table({iABC(NEWTABLE, 0, 0, 0), iABC(SETTABLE, 0, 1, K + 0), iABC(RETURN, 0, 2, 0)}, {knum(1)})});
  cases.push_back({"NaN key", table({iABC(NEWTABLE, 0, 0, 0), iABC(SETTABLE, 0, K + 0, K + 0), iABC(RETURN, 0, 2, 0)},
                                    {knum(std::nan(""))})});
  cases.push_back({"no return", table({iABC(NEWTABLE, 0, 0, 0)})});
  // 251 is one more than the 250 registers a Lua 5.1 function may use.
  cases.push_back({"too many registers", table({iABC(NEWTABLE, 0, 0, 0), iABC(RETURN, 0, 2, 0)}, {}, 251)});
  cases.push_back({"upvalues", assemble({{iABC(NEWTABLE, 0, 0, 0), iABC(RETURN, 0, 2, 0)}, {}, 2, 1, false})});
  cases.push_back({"nested function", assemble({{iABC(NEWTABLE, 0, 0, 0), iABC(RETURN, 0, 2, 0)}, {}, 2, 0, true})});
  {
    // A count that claims more items than the chunk holds.
    std::string lying = table({iABC(NEWTABLE, 0, 0, 0), iABC(RETURN, 0, 2, 0)});
    // The instruction count sits where the opcode test above finds it. The value put there asks
    // for about 2^31 instructions of four bytes each, so the reader must compare it with the bytes
    // left.
    const std::size_t countAt = 12 + static_cast<unsigned char>(lying[8]) + 1 + 8 + 4;
    const std::int32_t huge = 0x7fffffff;
    std::memcpy(lying.data() + countAt, &huge, 4);
    cases.push_back({"lying count", lying});
  }
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(lua::readDataChunk(c.bytes, &error)) << c.name;
    // The error string is new for each case, so text left by an earlier refusal cannot satisfy
    // this.
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

// Whatever the writer writes, the reader reads: the largest tables the read budget admits go
// through the whole save file and come back the same, lists past 511 SETLIST blocks included;
// a tree past the budget is refused by the writer, not by the next start.
TEST(DataChunk, LargestTablesTheBudgetAdmitsRoundTripThroughTheSaveFile) {
  struct Case {
    const char* name;
    Value tree;
  };
  std::vector<Case> cases;
  {
    auto list = Table::make();
    // 250,000 items make 5,000 blocks of 50. The block operand has nine bits and ends at 511, so
    // later blocks carry their number in an extra code word.
    for (int i = 1; i <= 250'000; ++i) list->array.push_back(Value(i * 3.5));
    auto root = Table::make();
    root->set(Table::Key("list"), Value(list));
    cases.push_back({"a list of 250,000 numbers", Value(root)});
  }
  {
    auto map = Table::make();
    for (int i = 1; i <= 150'000; ++i) map->set(Table::Key("k" + std::to_string(i)), Value(i % 2 == 0));
    cases.push_back({"150,000 named entries", Value(map)});
  }
  {
    auto list = Table::make();
    // Each row is a table of its own with one string, so this case loads the budget with many
    // tables rather than one long list.
    for (int i = 1; i <= 60'000; ++i) {
      auto row = Table::make();
      row->array.push_back(Value("row " + std::to_string(i)));
      list->array.push_back(Value(row));
    }
    cases.push_back({"60,000 small tables in a list", Value(list)});
  }
  for (const auto& c : cases) {
    std::string error;
    auto bytes = game::encodeSaveFile(c.tree, &error);
    ASSERT_TRUE(bytes) << c.name << ": " << error;
    auto back = game::decodeSaveFile(*bytes, &error);
    ASSERT_TRUE(back) << c.name << ": " << error;
    expectSame(c.tree, *back, c.name);
  }

  auto over = Table::make();
  // A boolean needs no entry in the constant table, so it is the number of items that takes this
  // list past the budget.
  for (int i = 1; i <= 300'000; ++i) over->array.push_back(Value(true));
  std::string error;
  EXPECT_FALSE(game::encodeSaveFile(Value(over), &error));
  EXPECT_NE(error.find("would not read back"), std::string::npos) << error;
}

TEST(DataChunk, TablesNestedTooDeeplyAreCutOffAndTheRestKept) {
  std::string deep = "1";
  // The text grows from the inside out, ending as 40 tables around the number 1.
  for (int i = 0; i < 40; ++i) deep = "{d = " + deep + "}";
  std::string list = "{";
  for (int i = 0; i < 3; ++i) list += deep + ", ";
  list += "'after'}";
  std::size_t dropped = 0;
  std::string error;
  auto v =
      lua::readDataChunk(compiled("return {keep = 7, deep = " + deep + ", list = " + list + "}"), &error, {}, &dropped);
  ASSERT_TRUE(v) << error;
  // The count is of places cut, not of tables lost: one for deep and one for each of the three
  // list items.
  EXPECT_EQ(dropped, 4u);
  EXPECT_EQ(v->field("keep").asNumber(), 7);
  // 32 levels are kept, the root's included.
  const Value* t = &v->field("deep");
  // Counting starts at 1 for the root, so 31 of the 40 nested tables remain. The walk ends where
  // the field is no longer a table.
  int depth = 1;
  while (t->isTable()) {
    ++depth;
    t = &t->field("d");
  }
  EXPECT_EQ(depth, 32);
  // The cut items keep their places in the list, so the text after them is still item 4.
  EXPECT_EQ(v->field("list").at(4).asString(), "after");
  // A tree that has been cut must fit the writer's own depth limit, or it could not be saved
  // again.
  EXPECT_TRUE(lua::dataChunkSource(*v));
}

TEST(DataChunk, HandMadeDataChunkIsReadAndLimitsHold) {
  // SETLIST at a high block: a sparse entry, as the interpreter would make it.
  const std::string chunk =
      assemble({{iABC(NEWTABLE, 0, 0, 0), iABx(LOADK, 1, 0), iABC(SETLIST, 0, 1, 511), iABC(RETURN, 0, 2, 0)},
                {kstr("far")},
                2});
  auto v = lua::readDataChunk(chunk);
  ASSERT_TRUE(v);
  // Block 511 starts after 510 full blocks, so its first item has index 25,501.
  EXPECT_EQ(v->at(510 * 50 + 1).asString(), "far");

  // Many stores of a long constant would build far more text than the chunk holds.
  std::vector<std::uint32_t> code = {iABC(NEWTABLE, 0, 0, 0)};
  // All 200 stores use the same key, so the finished table has one entry. The limits must
  // therefore count the stores as they happen: 200 times 1,000 bytes is 200,000, twice the byte
  // limit set below.
  for (int i = 0; i < 200; ++i) code.push_back(iABC(SETTABLE, 0, K + 1, K + 0));
  code.push_back(iABC(RETURN, 0, 2, 0));
  const std::string bomb = assemble({code, {kstr(std::string(1000, 'x')), kstr("k")}, 2});
  lua::DataChunkLimits small;
  small.maxBytes = 100'000;
  std::string error;
  EXPECT_FALSE(lua::readDataChunk(bomb, &error, small));
  EXPECT_NE(error.find("more than a save can hold"), std::string::npos) << error;
  // The byte limit goes back to its default so that only the entry limit, 50 against 200 stores,
  // can refuse the chunk.
  small = {};
  small.maxEntries = 50;
  EXPECT_FALSE(lua::readDataChunk(bomb, &error, small));
  // With the default limits the same chunk reads, which shows that the two refusals came from the
  // limits and not from its form.
  EXPECT_TRUE(lua::readDataChunk(bomb));
}

}  // namespace

namespace {

// The writer keeps one compiler for the run: a failed compile leaves nothing behind, and every
// compile of the same text gives the same bytes.
TEST(DataChunk, TheKeptCompilerGivesTheSameBytesAfterAFailure) {
  const auto first = lua::compileChunk("return {coins = 5}");
  ASSERT_TRUE(first);
  std::string error;
  // The broken source stops in the middle of a table, leaving the kept compiler with unfinished
  // work that must not show in the compiles after it.
  EXPECT_FALSE(lua::compileChunk("return {", &error));
  EXPECT_NE(error.find("compile:"), std::string::npos);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(lua::compileChunk("return {coins = 5}"), first);
  auto v = lua::readDataChunk(*first);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->field("coins").asNumber(), 5);
}

}  // namespace
