#pragma once
// C++ functions offered to content (`setAnyNodeGameState`, `loadRig`, factories). A function gets
// its arguments through Args, with typed access that throws on a wrong type, and returns its
// results as Values. A C++ exception thrown inside becomes a Lua error with its message at the
// Lua caller; it never crosses a Lua frame.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lua/table_ref.hpp"
#include "lua/value.hpp"

struct lua_State;

namespace lua {

class Args {
 public:
  Args(lua_State* L, int count, const std::string& functionName) : L_(L), count_(count), name_(&functionName) {}

  int size() const { return count_; }
  // Argument i (1-based) is absent or nil.
  bool isNil(int i) const;
  // Any argument as a Value (tables are copied out).
  Value value(int i) const;
  double number(int i) const;
  std::optional<double> optNumber(int i) const;
  std::string string(int i) const;
  std::optional<std::string> optString(int i) const;
  // Lua truth of the argument (nil and false are false).
  bool boolean(int i) const;
  FunctionRef function(int i) const;
  // A live reference to a table argument (an environment, a scene's table).
  TableRef table(int i) const;
  // The engine object of a handle argument with this tag.
  template <class T>
  std::shared_ptr<T> object(int i, std::string_view tag) const {
    auto p = handle(i).as<T>(tag);
    if (!p) typeError(i, std::string(tag));
    return p;
  }
  Handle handle(int i) const;

 private:
  [[noreturn]] void typeError(int i, const std::string& expected) const;
  int type(int i) const;
  lua_State* L_;
  int count_;
  const std::string* name_;
};

using NativeFunction = std::function<std::vector<Value>(Args&)>;

namespace detail {
// Pushes a Lua function that calls fn; name is used in argument errors.
void pushNativeFunction(lua_State* L, std::string name, NativeFunction fn);
// Creates what native functions need (once per interpreter).
void registerNativeFunctionType(lua_State* L);
}  // namespace detail

}  // namespace lua
