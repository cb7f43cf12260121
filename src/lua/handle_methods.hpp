#pragma once
// Methods of engine handles: content calls `sprite:setLoc(x, y)` on a handle, and the handle's
// tag picks the table of C++ functions it finds the method in. A method gets the handle itself as
// argument 1 (Args::object<T>(1, tag)). A name that the tag's table does not hold reads as nil, so
// a wrong call fails the way Lua reports calling a missing method, naming the file and line.
#include <string>
#include <utility>
#include <vector>

#include "lua/native_function.hpp"

namespace lua {

class Runtime;

using MethodList = std::vector<std::pair<std::string, NativeFunction>>;

// Gives every handle of the tag these methods (a later call for the same tag replaces them).
void setHandleMethods(Runtime& rt, const std::string& tag, const MethodList& methods);
bool hasHandleMethods(const Runtime& rt, const std::string& tag);

}  // namespace lua
