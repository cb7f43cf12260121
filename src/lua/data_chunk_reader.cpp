/*
 * Turns the bytes of a Lua 5.1 chunk into a value by replaying its instructions in C++. read()
 * drives the work: a Cursor consumes the bytes strictly in order, checkHeader settles the field
 * widths, readMainFunction collects code and constants, and a Machine executes them over a
 * register file. The header has to come first, because the width of every later string length
 * depends on it. Failures at any depth throw Reject, which read() turns into nullopt and a
 * message. The tables built are tracked by address throughout the run, and the finished tree is
 * trimmed to the depth limit last.
 */
#include "lua/data_chunk_reader.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "lua/data_chunk_writer.hpp"

namespace lua {
namespace {

// Not derived from std::exception, and the one type read() catches: something like std::bad_alloc
// passes through to the caller.
struct Reject {
  std::string why;
};

[[noreturn]] void reject(std::string why) { throw Reject{std::move(why)}; }

// Lua 5.1 opcodes the reader accepts (lopcodes.h numbering).
enum Op : unsigned {
  OP_LOADK = 1,
  OP_LOADBOOL = 2,
  OP_SETGLOBAL = 7,
  OP_SETTABLE = 9,
  OP_NEWTABLE = 10,
  OP_RETURN = 30,
  OP_SETLIST = 34,
};

constexpr unsigned kMaxStack = 250;       // MAXSTACK of the 5.1 compiler
constexpr unsigned kFieldsPerFlush = 50;  // LFIELDS_PER_FLUSH
constexpr unsigned kRkConstantBit = 256;  // BITRK

// Header layout: signature, version, format, endianness, sizes of int, size_t, Instruction,
// lua_Number, and whether lua_Number is integral.
constexpr std::size_t kHeaderSize = 12;

// A forward-only view of the chunk, which does not own the bytes. Fields are copied out with
// memcpy because they may lie at unaligned offsets, and they are taken in the machine's own byte
// order, which holds once checkHeader has matched the native header.
class Cursor {
 public:
  explicit Cursor(std::string_view b) : b_(b) {}
  std::size_t left() const { return b_.size() - pos_; }
  std::string_view take(std::size_t n) {
    // Compared against what is left, not by adding to pos_, so the sum cannot overflow and pos_
    // never passes the end.
    if (n > left()) reject("chunk ends early");
    auto s = b_.substr(pos_, n);
    pos_ += n;
    return s;
  }
  unsigned char byte() { return static_cast<unsigned char>(take(1)[0]); }
  int integer() {
    std::int32_t v;
    std::memcpy(&v, take(sizeof v).data(), sizeof v);
    return v;
  }
  // A count of items of at least itemSize bytes each that must still fit in the chunk.
  std::size_t count(std::size_t itemSize) {
    // Dividing avoids the overflow that n * itemSize could have: with 10 bytes left and items of
    // 4, a count of 2 passes and 3 is rejected. Callers size vectors from the result, so the
    // chunk's length bounds what they allocate.
    const int n = integer();
    if (n < 0 || static_cast<std::size_t>(n) > left() / itemSize) reject("bad count in chunk");
    return static_cast<std::size_t>(n);
  }
  // Reads 4 or 8 bytes as setSizeT decided, but always returns 64 bits, so string() can compare a
  // length before narrowing it.
  std::uint64_t size() {
    if (sizeT_ == 8) {
      std::uint64_t v;
      std::memcpy(&v, take(8).data(), 8);
      return v;
    }
    std::uint32_t v;
    std::memcpy(&v, take(4).data(), 4);
    return v;
  }
  // A dumped string: its size with the terminating NUL, then the bytes; size 0 is no string.
  std::optional<std::string> string() {
    const std::uint64_t n = size();
    if (n == 0) return std::nullopt;
    if (n > left()) reject("string runs past the end of the chunk");
    auto s = take(static_cast<std::size_t>(n));
    // n is at least 1 here, so back() has a byte to look at. The text "abc" is stored with n = 4
    // and comes out as 3 bytes; NULs inside the text are kept, since the length decides and not
    // the first NUL.
    if (s.back() != '\0') reject("string without its terminator");
    return std::string(s.substr(0, s.size() - 1));
  }
  double number() {
    double d;
    std::memcpy(&d, take(8).data(), 8);
    return d;
  }
  void setSizeT(unsigned n) { sizeT_ = n; }

 private:
  std::string_view b_;
  std::size_t pos_ = 0;
  unsigned sizeT_ = 8;
};

struct Function {
  unsigned maxStack = 0;
  std::vector<std::uint32_t> code;
  std::vector<lua::Value> constants;
};

void checkHeader(Cursor& c) {
  const std::string_view h = c.take(kHeaderSize);
  if (h.substr(0, 4) != "\x1bLua") reject("not a precompiled Lua chunk");
  if (static_cast<unsigned char>(h[4]) != 0x51 || h[5] != 0) reject("not a Lua 5.1 chunk");
  // An empty string here means that compiling the probe chunk failed; the size check then rejects
  // the input instead of comparing it with nothing.
  const std::string& native = nativeChunkHeader();
  if (native.size() != kHeaderSize || h != native) reject("chunk header does not match this machine's Lua");
  if (h[8] != 4 && h[8] != 8) reject("unsupported size_t in chunk");
  // These are the widths Cursor is written for: a 4-byte int, 4-byte instructions and an 8-byte
  // floating-point number. Matching the native header alone would not ensure them.
  if (h[7] != 4 || h[9] != 4 || h[10] != 8 || h[11] != 0) reject("unsupported number layout in chunk");
  c.setSizeT(static_cast<unsigned>(h[8]));
}

Function readMainFunction(Cursor& c) {
  Function f;
  // The results are discarded, but the calls must stay: the format has no field offsets, so a
  // skipped read would shift everything after it.
  c.string();   // source name
  c.integer();  // line defined
  c.integer();  // last line defined
  if (c.byte() != 0) reject("chunk has upvalues");
  if (c.byte() != 0) reject("chunk has parameters");
  c.byte();  // vararg flags
  f.maxStack = c.byte();
  if (f.maxStack > kMaxStack) reject("chunk needs too many registers");

  const std::size_t ncode = c.count(4);
  if (ncode == 0) reject("chunk has no code");
  f.code.resize(ncode);
  for (auto& i : f.code) i = static_cast<std::uint32_t>(c.integer());

  // The smallest constant is nil, a lone type byte, so one byte per item is the tightest bound
  // that holds for all kinds.
  const std::size_t nk = c.count(1);
  f.constants.reserve(nk);
  for (std::size_t i = 0; i < nk; ++i) {
    switch (c.byte()) {
      case 0: f.constants.emplace_back(); break;
      case 1: f.constants.emplace_back(c.byte() != 0); break;
      case 3: f.constants.emplace_back(c.number()); break;
      case 4: {
        auto s = c.string();
        if (!s) reject("string constant without bytes");
        f.constants.emplace_back(std::move(*s));
        break;
      }
      default: reject("constant of an unknown type");
    }
  }
  if (c.count(1) != 0) reject("chunk has nested functions");

  // Debug information: read to stay in step, not used.
  const std::size_t nlines = c.count(4);
  // A stripped chunk has no line numbers; otherwise there is one for each instruction.
  if (nlines != 0 && nlines != ncode) reject("line information does not match the code");
  for (std::size_t i = 0; i < nlines; ++i) c.integer();
  const std::size_t nlocals = c.count(1);
  for (std::size_t i = 0; i < nlocals; ++i) {
    c.string();
    c.integer();
    c.integer();
  }
  if (c.count(1) != 0) reject("chunk names upvalues");
  if (c.left() != 0) reject("bytes after the end of the chunk");
  return f;
}

// Simulates one function for one run: the counters are not reset between runs. It keeps references
// to the Function and the limits, so both must outlive it.
class Machine {
 public:
  Machine(const Function& f, const DataChunkLimits& limits, bool assignments)
      : f_(f), limits_(limits), regs_(f.maxStack) {
    if (assignments) {
      // The table of names gets a parent entry like those made by NEWTABLE, because adopt() looks
      // up every table on its way to the root with at().
      globals_ = lua::Table::make();
      parents_[globals_.get()] = nullptr;
    }
  }

  // Tables cut off below the depth limit by the last run.
  std::size_t droppedTooDeep() const { return dropped_; }

  lua::Value run() {
    // No accepted instruction jumps, so pc only grows and the run takes at most one step per code
    // word.
    for (std::size_t pc = 0; pc < f_.code.size(); ++pc) {
      // B and C share their 18 bits with Bx; the opcode decides which reading counts. The word
      // 16385 is 1 + (1 << 14): opcode 1 (LOADK), A = 0, Bx = 1, so constant 1 goes to register 0.
      const std::uint32_t i = f_.code[pc];
      const unsigned op = i & 0x3F;
      const unsigned a = (i >> 6) & 0xFF;
      const unsigned c = (i >> 14) & 0x1FF;
      const unsigned b = (i >> 23) & 0x1FF;
      const unsigned bx = i >> 14;
      switch (op) {
        case OP_LOADK: reg(a) = copy(constant(bx)); break;
        case OP_LOADBOOL:
          // A nonzero C tells Lua to skip the next instruction, which this loop does not model.
          if (c != 0) reject("conditional LOADBOOL");
          reg(a) = lua::Value(b != 0);
          break;
        case OP_NEWTABLE: {
          if (++tables_ > limits_.maxTables) reject("chunk builds too many tables");
          spendBytes(DataChunkLimits::kTableBytes);
          auto t = lua::Table::make();
          // A null parent marks a table that is not stored anywhere yet; adopt() accepts only
          // those.
          parents_[t.get()] = nullptr;
          made_.push_back(t);  // kept alive so that no address is reused during the run
          reg(a) = lua::Value(std::move(t));
          break;
        }
        case OP_SETGLOBAL: {
          if (!globals_) reject("chunk assigns a global");
          const lua::Value& name = constant(bx);
          if (!name.isString()) reject("global name that is not a string");
          lua::Value target(globals_);
          // The register keeps its value after the store, so assigning the same table to a second
          // name reaches adopt() again and is rejected there.
          store(target, name, copy(reg(a)));
          break;
        }
        case OP_SETTABLE: store(reg(a), rk(b), copy(rk(c))); break;
        case OP_SETLIST: {
          // B = 0 means "up to the top of the stack", which follows an open call or vararg; no
          // accepted instruction sets such a top.
          if (b == 0) reject("SETLIST to the top of the stack");
          if (a + b >= regs_.size()) reject("register out of range");
          // A list longer than 511 blocks of 50 carries its block number in the next code word,
          // as the compiler writes it; that word is data, not an instruction.
          std::uint32_t block = c;
          if (block == 0) {
            if (++pc >= f_.code.size()) reject("SETLIST without its block number");
            block = f_.code[pc];
            if (block == 0) reject("SETLIST with block number 0");
          }
          // Block numbers start at 1: block 2 with B = 3 has base 50 and fills keys 51 to 53. The
          // product is taken as a double, so a large block number from a code word cannot wrap in
          // 32 bits.
          const double base = static_cast<double>(block - 1) * kFieldsPerFlush;
          for (unsigned k = 1; k <= b; ++k) store(reg(a), lua::Value(base + k), copy(reg(a + k)));
          break;
        }
        case OP_RETURN: {
          // A chunk of assignments ends with the compiler's bare return: the assigned names are
          // its table.
          if (b == 1 && globals_) return finish(lua::Value(globals_));
          // B is one more than the number of values returned, so 2 means exactly one. When
          // assignments are allowed, an explicit return of a table still wins, and the names
          // assigned before it are not part of the result.
          if (b != 2) reject("chunk does not return one value");
          lua::Value result = reg(a);
          if (!result.isTable()) reject("chunk does not return a table");
          return finish(std::move(result));
        }
        default: reject("chunk runs code (opcode " + std::to_string(op) + ")");
      }
    }
    reject("chunk ends without a return");
  }

 private:
  lua::Value& reg(unsigned r) {
    if (r >= regs_.size()) reject("register out of range");
    return regs_[r];
  }
  const lua::Value& constant(unsigned k) {
    if (k >= f_.constants.size()) reject("constant out of range");
    return f_.constants[k];
  }
  // Operands below 256 name a register, the others a constant: 3 is register 3, and 259 is
  // constant 3.
  const lua::Value& rk(unsigned x) { return x & kRkConstantBit ? constant(x & ~kRkConstantBit) : reg(x); }

  // The total only grows. Overwriting a register or an entry gives nothing back, so the budget
  // limits the work done as well as the final size.
  void spendBytes(std::size_t n) {
    bytes_ += n;
    if (bytes_ > limits_.maxBytes) reject("chunk builds more than a save can hold");
  }
  void spendEntry() {
    if (++entries_ > limits_.maxEntries) reject("chunk builds too many entries");
    spendBytes(DataChunkLimits::kEntryBytes);
  }
  // Only strings are charged, as copying a table Value shares the table. That sharing also lets
  // adopt() recognise a table by its address.
  lua::Value copy(const lua::Value& v) {
    if (v.isString()) spendBytes(v.asString().size());
    return v;
  }

  void store(lua::Value& target, const lua::Value& key, lua::Value v) {
    if (!target.isTable()) reject("store into a value that is not a table");
    lua::Table& t = target.asTable();
    // Charged for each store, even one that replaces an existing key or writes nil.
    spendEntry();
    lua::Table::Key k;
    if (key.isString()) {
      spendBytes(key.asString().size());  // the key is copied into the table
      k = key.asString();
    } else if (key.isNumber() && !std::isnan(key.asNumber())) {
      k = key.asNumber();
    } else {
      reject(std::string("table key of kind ") + lua::Value::kindName(key.kind()));
    }
    // Must precede the set, which moves v away.
    if (v.isTable()) adopt(t, v.asTable());
    t.set(k, std::move(v));
  }

  // Keeps the result a tree: a table gets one parent, never itself or one of its descendants.
  void adopt(const lua::Table& parent, const lua::Table& child) {
    auto it = parents_.find(&child);
    if (it == parents_.end() || it->second != nullptr) reject("a table stored twice");
    int steps = 0;
    // Walks from the new parent to its root. Compiled constructors finish an inner table before
    // storing it, so the parent usually has no parent itself and the walk ends after one step;
    // deep nesting built that way passes here and is cut by pruneDepth() instead.
    for (const lua::Table* p = &parent; p; p = parents_.at(p)) {
      if (p == &child) reject("a table stored inside itself");
      if (++steps > limits_.maxDepth) reject("tables nested too deeply");
    }
    it->second = &parent;
  }

  lua::Value finish(lua::Value result) {
    pruneDepth(result.asTable(), 1);
    return result;
  }

  // A table nested deeper than the limit is cut off where it starts, with everything under it;
  // the rest of the tree is kept.
  void pruneDepth(lua::Table& t, int depth) {
    // Does two jobs: it prunes below a table that may stay, and returns true for one the caller
    // must remove. With maxDepth 32, a table at depth 32 keeps its plain values and loses its
    // child tables. Only the top table of each cut counts in dropped_. The recursion goes no
    // deeper than maxDepth.
    auto tooDeep = [&](lua::Value& v) {
      if (!v.isTable()) return false;
      if (depth + 1 <= limits_.maxDepth) {
        pruneDepth(v.asTable(), depth + 1);
        return false;
      }
      ++dropped_;
      return true;
    };
    // For {1, deep, 3} the cut is at index 1: the 3 moves to the hash under key 3 and the array
    // shrinks to {1}. Moved entries have not been checked yet, so the hash loop has to run after
    // this one.
    for (std::size_t i = 0; i < t.array.size(); ++i)
      if (tooDeep(t.array[i])) {
        // Entries after a cut stay under their own keys.
        for (std::size_t j = i + 1; j < t.array.size(); ++j)
          if (!t.array[j].isNil()) t.hash[lua::Table::Key(static_cast<double>(j + 1))] = std::move(t.array[j]);
        t.array.resize(i);
        break;
      }
    for (auto it = t.hash.begin(); it != t.hash.end();) {
      if (tooDeep(it->second))
        it = t.hash.erase(it);
      else
        ++it;
    }
  }

  const Function& f_;
  const DataChunkLimits& limits_;
  // Never resized after construction, so references from reg() stay valid while store() works on
  // them.
  std::vector<lua::Value> regs_;
  // Maps each table of the run to the one it is stored in, or to null.
  std::unordered_map<const lua::Table*, const lua::Table*> parents_;
  std::vector<lua::TablePtr> made_;
  lua::TablePtr globals_;  // the assigned names, when assignments are allowed
  std::size_t dropped_ = 0;
  std::size_t tables_ = 0;
  std::size_t entries_ = 0;
  std::size_t bytes_ = 0;
};

}  // namespace

namespace {

// On success *error is left untouched, and on rejection *droppedTooDeep is; callers should go by
// the returned optional.
std::optional<lua::Value> read(std::string_view bytes, std::string* error, const DataChunkLimits& limits,
                               bool assignments, std::size_t* droppedTooDeep) {
  try {
    Cursor c(bytes);
    checkHeader(c);
    // Declared before the Machine, which refers to it until the end of the block.
    const Function f = readMainFunction(c);
    Machine m(f, limits, assignments);
    lua::Value v = m.run();
    if (droppedTooDeep) *droppedTooDeep = m.droppedTooDeep();
    return v;
  } catch (const Reject& r) {
    if (error) *error = r.why;
    return std::nullopt;
  }
}

}  // namespace

std::optional<lua::Value> readDataChunk(std::string_view bytes, std::string* error, const DataChunkLimits& limits,
                                        std::size_t* droppedTooDeep) {
  return read(bytes, error, limits, false, droppedTooDeep);
}

std::optional<lua::Value> readAssignmentsChunk(std::string_view bytes, std::string* error,
                                               const DataChunkLimits& limits) {
  // Tables nested too deeply are cut here too, but without a count for the caller.
  return read(bytes, error, limits, true, nullptr);
}

}  // namespace lua
