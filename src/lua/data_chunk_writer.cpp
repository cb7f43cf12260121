/*
 * Serialises a value tree to Lua source text and compiles such text to bytecode. dataChunkSource()
 * runs a Writer, whose value() and table() call each other down the tree and append to one string;
 * the first failure stops the walk and the partial text is discarded. compileChunk() is a separate
 * step on a Lua state kept per thread, whose stack must be empty again after each call.
 * nativeChunkHeader() uses that same compiler to learn the header that the reader compares
 * against.
 */
#include "lua/data_chunk_writer.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <lua.hpp>
#include <memory>
#include <set>
#include <string_view>

namespace lua {
namespace {

// Returns false so that callers can report and leave in one statement; error may be null.
bool fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

// A key such as "end" is spelled like a name but would not parse as one, so table() writes it as
// ["end"].
bool isReservedWord(std::string_view s) {
  static const std::set<std::string_view> words = {"and", "break",    "do",     "else", "elseif", "end",   "false",
                                                   "for", "function", "if",     "in",   "local",  "nil",   "not",
                                                   "or",  "repeat",   "return", "then", "true",   "until", "while"};
  return words.count(s) != 0;
}

bool isIdentifier(std::string_view s) {
  if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
  for (unsigned char c : s)
    if (!(c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return !isReservedWord(s);
}

void writeString(std::string& out, std::string_view s) {
  out += '"';
  // Unsigned, so bytes from 128 up compare as large values and reach the escape branch even where
  // char is signed. Byte 7 followed by the digit 5 becomes \0075.
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 32 || c >= 127) {
      // Three digits always, so a digit that follows cannot join the escape.
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03u", static_cast<unsigned>(c));
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

bool writeNumber(std::string& out, double x, std::string* error) {
  if (std::isnan(x)) return fail(error, "NaN cannot be saved");
  if (std::isinf(x)) {
    out += x > 0 ? "1e999" : "-1e999";  // the reader's strtod gives HUGE_VAL; "-" folds into the constant
    return true;
  }
  char buf[40];
  // Below 1e15 a whole double converts to long long exactly. Negative zero is kept out because the
  // integer form would lose its sign; it is written as -0 by the branch below.
  if (x == std::floor(x) && std::fabs(x) < 1e15 && !(x == 0 && std::signbit(x))) {
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(x));
  } else {
    // 0.1 reads back from 15 digits and stops there, while 1/3 needs 16. Seventeen digits are
    // enough for any double, so the last round needs no failure case.
    for (int digits = 15; digits <= 17; ++digits) {
      std::snprintf(buf, sizeof buf, "%.*g", digits, x);
      if (std::strtod(buf, nullptr) == x) break;
    }
  }
  out += buf;
  return true;
}

struct Writer {
  std::string out;
  std::string* error;
  // Holds only the current path, since table() removes itself when it is done. A table reached
  // through two branches is therefore no cycle: it is written out twice and comes back as two
  // separate tables.
  std::set<const lua::Table*> open;  // tables on the path from the root

  bool value(const lua::Value& v, int depth) {
    switch (v.kind()) {
      case lua::Value::Kind::Boolean: out += v.asBoolean() ? "true" : "false"; return true;
      case lua::Value::Kind::Number: return writeNumber(out, v.asNumber(), error);
      case lua::Value::Kind::String: writeString(out, v.asString()); return true;
      // The root value has depth 0, so its table is at depth 1, and table() accepts depth 32 but
      // not 33.
      case lua::Value::Kind::Table: return table(v.asTable(), depth + 1);
      // table() skips nil entries before calling value(), so this is reached only when the root
      // itself is nil.
      case lua::Value::Kind::Nil: return fail(error, "nil cannot stand as a value");
      default: return fail(error, std::string("a ") + lua::Value::kindName(v.kind()) + " cannot be saved");
    }
  }

  bool table(const lua::Table& t, int depth) {
    if (depth > kDataChunkMaxDepth) return fail(error, "tables nested too deeply");
    if (!open.insert(&t).second) return fail(error, "a table contains itself");
    out += '{';
    bool first = true;
    auto comma = [&] {
      if (!first) out += ',';
      first = false;
    };
    // The array part is written positionally up to its first hole; what follows a hole gets an
    // explicit key, so no nil is ever written.
    std::size_t listed = 0;
    while (listed < t.array.size() && !t.array[listed].isNil()) {
      comma();
      if (!value(t.array[listed], depth)) return false;
      ++listed;
    }
    // An array of 1, nil, 3 is written as {1,[3]=3}: i counts from 0 and Lua keys from 1.
    for (std::size_t i = listed; i < t.array.size(); ++i) {
      if (t.array[i].isNil()) continue;
      comma();
      out += '[';
      writeNumber(out, static_cast<double>(i + 1), error);
      out += "]=";
      if (!value(t.array[i], depth)) return false;
    }
    for (const auto& [key, v] : t.hash) {
      if (v.isNil()) continue;
      comma();
      if (const auto* s = std::get_if<std::string>(&key)) {
        if (isIdentifier(*s)) {
          out += *s;
        } else {
          out += '[';
          writeString(out, *s);
          out += ']';
        }
      } else {
        const double k = std::get<double>(key);
        if (std::isnan(k)) return fail(error, "NaN cannot be a key");
        out += '[';
        // The result can be ignored because NaN, the one number writeNumber refuses, was ruled out
        // above.
        writeNumber(out, k, error);
        out += ']';
      }
      out += '=';
      if (!value(v, depth)) return false;
    }
    out += '}';
    open.erase(&t);
    return true;
  }
};

// lua_dump calls this once per piece of the chunk, so it must append; returning 0 tells it to go
// on.
int appendToString(lua_State*, const void* p, size_t size, void* ud) {
  static_cast<std::string*>(ud)->append(static_cast<const char*>(p), size);
  return 0;
}

struct StateCloser {
  void operator()(lua_State* L) const { lua_close(L); }
};

}  // namespace

std::string quotedString(std::string_view s) {
  std::string out;
  writeString(out, s);
  return out;
}

std::optional<std::string> dataChunkSource(const lua::Value& value, std::string* error) {
  Writer w{"return ", error, {}};
  if (!w.value(value, 0)) return std::nullopt;
  return std::move(w.out);
}

std::optional<std::string> compileChunk(const std::string& source, std::string* error, const std::string& chunkName) {
  // One bare interpreter without libraries, kept for every save of the run: it only compiles,
  // nothing runs, and starting a state costs a fifth of a save.
  thread_local std::unique_ptr<lua_State, StateCloser> compiler(luaL_newstate());
  lua_State* L = compiler.get();
  if (!L) {
    fail(error, "cannot start the Lua compiler");
    return std::nullopt;
  }
  // Runs on every way out. Without it, the compiled function or error message of each call would
  // pile up on the stack of the state that is kept.
  struct Clear {
    lua_State* L;
    ~Clear() { lua_settop(L, 0); }
  } clear{L};
  // Source text only: the loader would take a precompiled chunk as it is, unchecked.
  if (!source.empty() && source[0] == LUA_SIGNATURE[0]) {
    fail(error, "compile: a precompiled chunk is no source text");
    return std::nullopt;
  }
  if (luaL_loadbuffer(L, source.data(), source.size(), chunkName.c_str()) != 0) {
    // The text belongs to the Lua string on the stack, so it is copied into *error before Clear
    // drops that string.
    const char* msg = lua_tostring(L, -1);
    fail(error, std::string("compile: ") + (msg ? msg : "unknown error"));
    return std::nullopt;
  }
  std::string out;
  // In Lua 5.1 this keeps the debug information, so the reader meets line numbers in these chunks.
  if (lua_dump(L, appendToString, &out) != 0) {
    fail(error, "compile: cannot dump the chunk");
    return std::nullopt;
  }
  return out;
}

const std::string& nativeChunkHeader() {
  // Computed once, on the first call. A failed compile is remembered as an empty string, and the
  // reader then rejects every chunk.
  static const std::string header = [] {
    auto dump = compileChunk("return");
    return dump ? dump->substr(0, 12) : std::string();
  }();
  return header;
}

}  // namespace lua
