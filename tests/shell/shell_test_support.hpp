/*
 * Lets tests build Lua 5.1 binary chunks by hand and compare results with the real interpreter.
 * Instructions are packed into 32-bit words and put with their constants into a ChunkLayout, which
 * assemble() writes out behind the header that the Lua code under test supplies, so both agree on
 * type sizes. The bytes must first be saved to a file before runStockLua() can pass that file to a
 * script. Nothing checks a layout, so a wrong register or constant index goes into the chunk as
 * given.
 */
#pragma once
// Helpers of the game-state tests: a store saving into it, a small assembler
// of Lua 5.1 precompiled chunks, and the stock lua5.1 interpreter run on a chunk.
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/io/files.hpp"
#include "lua/data_chunk_writer.hpp"
#include "shell/game_state_store.hpp"
#include "support/temp_dir.hpp"

namespace shelltest {

using testsupport::TempDir;

inline game::GameStateStore storeIn(const TempDir& dir) {
  game::GameStateStore s;
  // The path is copied into the closure, so the returned store keeps no reference to dir.
  s.services.saveFolder = [p = dir.path()]() -> std::optional<std::string> { return p; };
  return s;
}

// Lua 5.1 instruction encodings.
inline std::uint32_t iABC(unsigned op, unsigned a, unsigned b, unsigned c) {
  // Opcode in 6 bits, A in 8, then C and B in 9 each, with C below B. Nothing is masked, so a
  // value too large spills into its neighbour. iABC(RETURN, 0, 1, 0) is 30 + (1 << 23) = 8388638.
  return op | (a << 6) | (c << 14) | (b << 23);
}
// Bx fills the 18 bits of C and B together: LOADK of constant 1 into register 0 is 1 + (1 << 14) =
// 16385.
inline std::uint32_t iABx(unsigned op, unsigned a, unsigned bx) { return op | (a << 6) | (bx << 14); }

// The values are the virtual machine's own opcode numbers, so they must not be renumbered to close
// the gaps.
enum Op : unsigned {
  MOVE = 0,
  LOADK = 1,
  LOADBOOL = 2,
  LOADNIL = 3,
  GETUPVAL = 4,
  GETGLOBAL = 5,
  GETTABLE = 6,
  SETGLOBAL = 7,
  SETTABLE = 9,
  NEWTABLE = 10,
  CALL = 28,
  RETURN = 30,
  SETLIST = 34,
  CLOSURE = 36,
};
// Added to a constant's index in B or C: K + 2 means constant 2, while a plain 2 means register 2.
constexpr unsigned K = 256;  // RK constant flag

struct Constant {
  enum Kind { Nil, Bool, Number, String } kind;
  // Also carries a Bool, where anything but 0 is true.
  double number = 0;
  std::string text;
};
inline Constant kstr(std::string s) { return {Constant::String, 0, std::move(s)}; }
inline Constant knum(double d) { return {Constant::Number, d, {}}; }

// The nested function in assemble() fills this by position, so the order of the fields matters.
// maxStack has to cover the registers that code uses.
struct ChunkLayout {
  std::vector<std::uint32_t> code;
  std::vector<Constant> constants;
  unsigned maxStack = 2;
  unsigned upvalues = 0;
  bool nestedFunction = false;
};

// A main function in this machine's dump format (4-byte int, size_t from the header).
inline std::string assemble(const ChunkLayout& layout) {
  const std::string& header = lua::nativeChunkHeader();
  // Byte 8 follows the signature (0 to 3), version, format, byte order and int size.
  const unsigned sizeT = static_cast<unsigned char>(header[8]);
  std::string out = header;
  auto i32 = [&](std::int32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
  auto sz = [&](std::uint64_t v) { out.append(reinterpret_cast<const char*>(&v), sizeT); };
  auto str = [&](const std::string& s) {
    // The length counts the closing zero: "ab" is written as 3, a, b, 0.
    sz(s.size() + 1);
    out += s;
    out += '\0';
  };
  // A lambda cannot name itself, so it receives itself as self in order to recurse.
  auto function = [&](auto& self, const ChunkLayout& f) -> void {
    str("");
    i32(0);
    i32(0);
    out += static_cast<char>(f.upvalues);
    out += '\0';
    // The vararg flag, which Lua 5.1 sets on a main function.
    out += '\2';
    out += static_cast<char>(f.maxStack);
    i32(static_cast<std::int32_t>(f.code.size()));
    for (auto ins : f.code) out.append(reinterpret_cast<const char*>(&ins), 4);
    i32(static_cast<std::int32_t>(f.constants.size()));
    for (const auto& k : f.constants) {
      // The tags are Lua's type numbers; 2 is light userdata, which cannot be a constant.
      switch (k.kind) {
        case Constant::Nil: out += '\0'; break;
        case Constant::Bool:
          out += '\1';
          out += static_cast<char>(k.number != 0);
          break;
        case Constant::Number:
          out += '\3';
          out.append(reinterpret_cast<const char*>(&k.number), 8);
          break;
        case Constant::String:
          out += '\4';
          str(k.text);
          break;
      }
    }
    if (f.nestedFunction) {
      i32(1);
      // A lone RETURN with B = 1 gives back no values; its own nestedFunction is false, which ends
      // the recursion.
      self(self, ChunkLayout{{iABC(RETURN, 0, 1, 0)}, {}, 2, 0, false});
    } else {
      i32(0);
    }
    // Zero counts stand for stripped debug data, which the loader accepts.
    i32(0);  // line info
    i32(0);  // locals
    i32(0);  // upvalue names
  };
  function(function, layout);
  return out;
}

// Runs stock lua5.1 on a script with the given file as its first argument; gives what it printed.
inline std::string runStockLua(const TempDir& dir, const std::string& script, const std::string& chunkFile) {
  const std::string scriptPath = dir.file("check.lua");
  eng::writeFileAtomic(scriptPath, script);
  // Standard error is merged in, so a script's error message, or the shell's when lua5.1 is not
  // installed, ends up in the returned text. The exit status is not reported.
  const std::string cmd = "lua5.1 '" + scriptPath + "' '" + chunkFile + "' 2>&1";
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    ::pclose(p);
  }
  return out;
}

}  // namespace shelltest
