#pragma once
// A shared handle on one slot of the interpreter's registry (a function, a table). The slot is
// released when the last copy goes, unless the interpreter is already gone or closing.
#include <memory>

#include "lua/core.hpp"

namespace lua::detail {

class RegistryRef {
 public:
  RegistryRef() = default;
  // Takes a reference to the value at idx of L's stack (the stack is unchanged).
  static RegistryRef fromStack(lua_State* L, int idx);

  bool valid() const { return slot_ != nullptr; }
  // The interpreter, or nullptr when it is gone.
  std::shared_ptr<Core> core() const;
  // Pushes the value onto L; returns false (pushing nothing) when the interpreter is gone.
  bool push(lua_State* L) const;
  bool sameAs(const RegistryRef& o) const { return slot_ == o.slot_; }

 private:
  struct Slot {
    Slot(std::weak_ptr<Core> c, int r) : core(std::move(c)), ref(r) {}
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    ~Slot();
    std::weak_ptr<Core> core;
    int ref;
  };
  std::shared_ptr<Slot> slot_;
};

}  // namespace lua::detail
