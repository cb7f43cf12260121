#pragma once
// What the fuzz targets share: a quiet log, one interpreter whose content chunks are stopped after
// a bounded number of instructions and a bounded amount of memory (so an input that loops or grows
// without end is an error of the reader, not a hang of the fuzzer), and the input written to a
// file for the readers that take a path.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <lua.hpp>
#include <string>
#include <string_view>

#include "engine/log.hpp"
#include "lua/runtime.hpp"

namespace fuzzsupport {

inline void quietLog() {
  static const bool once = [] {
    eng::setLogSink([](std::string_view) {});
    return true;
  }();
  (void)once;
}

inline constexpr int kInstructionBudget = 2'000'000;
inline constexpr std::size_t kMemoryBudget = 64u << 20;

struct Budget {
  lua_Alloc original = nullptr;
  void* originalData = nullptr;
  std::size_t used = 0;
};

inline void* limitedAlloc(void* ud, void* ptr, std::size_t osize, std::size_t nsize) {
  auto* b = static_cast<Budget*>(ud);
  if (nsize > osize && b->used + (nsize - osize) > kMemoryBudget) return nullptr;  // Lua raises "not enough memory"
  void* p = b->original(b->originalData, ptr, osize, nsize);
  if (p || nsize == 0) b->used = b->used + nsize - osize;
  return p;
}

inline void stopLongRuns(lua_State* L, lua_Debug*) { luaL_error(L, "fuzz: instruction budget used up"); }

// The interpreter of the content readers, made once per process.
inline lua::Runtime& runtime() {
  static lua::Runtime* rt = [] {
    quietLog();
    auto* r = new lua::Runtime();
    static Budget budget;
    lua_State* L = r->state();
    budget.original = lua_getallocf(L, &budget.originalData);
    budget.used = static_cast<std::size_t>(lua_gc(L, LUA_GCCOUNT, 0)) * 1024;
    lua_setallocf(L, limitedAlloc, &budget);
    lua_sethook(L, stopLongRuns, LUA_MASKCOUNT, kInstructionBudget);
    return r;
  }();
  return *rt;
}

// Re-arms the instruction count for one input and collects what the last one left.
inline void beginInput() {
  lua_State* L = runtime().state();
  lua_gc(L, LUA_GCCOLLECT, 0);
  lua_sethook(L, stopLongRuns, LUA_MASKCOUNT, kInstructionBudget);
}

// A file holding the input, under a folder of this process; `name` is its path inside the folder.
class InputFile {
 public:
  explicit InputFile(const std::uint8_t* data, std::size_t size, const std::string& name = "input.lua") {
    path_ = folder() + "/" + name;
    if (FILE* f = std::fopen(path_.c_str(), "wb")) {
      std::fwrite(data, 1, size, f);
      std::fclose(f);
    }
  }
  const std::string& path() const { return path_; }
  static const std::string& folder() {
    static const std::string dir = [] {
      std::string t = "/tmp/pelloquin-fuzz-XXXXXX";
      if (!::mkdtemp(t.data())) std::abort();
      return t;
    }();
    return dir;
  }

 private:
  std::string path_;
};

}  // namespace fuzzsupport
