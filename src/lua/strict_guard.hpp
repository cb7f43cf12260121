#pragma once
// The write guard of the global table. Once installed, assigning a global that the table does not
// hold is allowed only from the top level of a chunk or from native code, and declares the name
// (so later assignments from functions pass); from inside a Lua function an undeclared name raises
// "assign to undeclared variable '<name>'" through the content's error. Names the table already
// holds are assigned without a check; reads are never guarded. Installing it again starts a fresh
// (empty) declared set.
struct lua_State;

namespace lua::detail {

void installStrictGuard(lua_State* L);

}  // namespace lua::detail
