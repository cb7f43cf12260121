#pragma once
// The one Lua 5.1 interpreter that all content runs in.
//
// Content sees the base, table, string, math and coroutine libraries, without the ways to load
// code or steer the collector (dofile, loadfile, load, loadstring, require, module,
// collectgarbage); os, io, debug and package are not there. `print` and `error` are the game's
// (see content_print.hpp). C++ keeps what it needs in the registry and uses the C API directly.
//
// Environments:
//  - the globals: the game's names (constants, `setAnyNodeGameState`, `loadRig`, switches);
//    chunks compiled here run in it unless given another environment;
//  - an empty environment: a table with nothing in it (tile maps: plain data);
//  - a content environment: a fresh table whose reads fall back to the globals and whose writes
//    stay in the table itself, so a content file may set names of its own (and even shadow a
//    global) without changing what other files see. Its `_G` is the table itself. The view is a
//    guard against accidents, not a sandbox: content ships with the game.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lua/core.hpp"
#include "lua/error.hpp"
#include "lua/function_ref.hpp"
#include "lua/native_function.hpp"
#include "lua/table_ref.hpp"
#include "lua/value.hpp"

namespace lua {

// A chunk that gives one table: returned (the newer file forms) or assigned to a name in its
// environment (the older tile-map export, which sets `map`).
struct TableChunk {
  Value table;
  bool returned = false;
};

class Runtime {
 public:
  enum class PrintMode { AllArguments, FirstArgumentOnly };

  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  lua_State* state() const { return core_->L; }

  TableRef globals() const;
  void setGlobal(std::string_view name, const Value& v);
  Value global(std::string_view name) const;
  // A C++ function as the global `name`.
  void registerFunction(std::string name, NativeFunction fn);
  // A C++ function as a value (to put into a table of functions).
  FunctionRef makeFunction(std::string name, NativeFunction fn);

  TableRef newEmptyEnvironment();
  TableRef newContentEnvironment();
  TableRef newTable();

  // Compiles without running; the chunk's environment is the globals until set otherwise.
  FunctionRef compileFile(const std::string& path);
  FunctionRef compileString(std::string_view text, const std::string& chunkName);
  // Compiles, gives the chunk the environment and runs it with the arguments.
  std::vector<Value> runFile(const std::string& path, const TableRef& env, const std::vector<Value>& args = {});
  std::vector<Value> runString(std::string_view text, const std::string& chunkName, const TableRef& env,
                               const std::vector<Value>& args = {});
  // Runs the chunk in env and takes its table: the first result when it is a table, else what
  // the chunk assigned to assignedName. Neither: lua::Error naming the chunk.
  TableChunk readTable(const FunctionRef& chunk, const TableRef& env, const std::string& chunkName,
                       std::string_view assignedName = "map", const ReadOptions& read = {});
  TableChunk readTableFile(const std::string& path, const TableRef& env, std::string_view assignedName = "map",
                           const ReadOptions& read = {});

  // math.random draws from this source of uniform numbers in [0, 1) (the game's one seeded
  // generator), with the language's three call forms; math.randomseed goes away, since the game
  // seeds its generator itself.
  void setRandomSource(std::function<double()> uniform);

  void installStrictGuard();
  void setPrintMode(PrintMode mode);
  void setAutomaticCollection(bool on);
  void collectGarbage();

  // Holds automatic collection off while a content file is read whole: everything the chunk makes
  // stays alive until it is read, so collecting midway is wasted work. Puts it back as it was.
  class CollectionPause {
   public:
    explicit CollectionPause(Runtime& rt);
    ~CollectionPause();
    CollectionPause(const CollectionPause&) = delete;
    CollectionPause& operator=(const CollectionPause&) = delete;

   private:
    Runtime& rt_;
    bool wasOn_;
  };

 private:
  std::shared_ptr<detail::Core> core_;
};

}  // namespace lua
