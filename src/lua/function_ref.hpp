#pragma once
// A Lua function kept for later (a node's unlock callback, a background script): calling it is
// protected, and a Lua error comes back as lua::Error.
#include <vector>

#include "lua/read_options.hpp"
#include "lua/registry_ref.hpp"

namespace lua {

class Value;
class TableRef;

class FunctionRef {
 public:
  FunctionRef() = default;
  explicit FunctionRef(detail::RegistryRef ref) : ref_(std::move(ref)) {}

  bool valid() const { return ref_.valid(); }
  // Calls the function with the arguments and returns all its results.
  std::vector<Value> call(const std::vector<Value>& args) const;
  // Without arguments (an overload, not a default argument: Value is incomplete here).
  std::vector<Value> call() const;
  // With the results read as the options say.
  std::vector<Value> call(const std::vector<Value>& args, const ReadOptions& read) const;
  // Gives the function an environment for good (what its global names read and write).
  void setEnvironment(const TableRef& env) const;

  const detail::RegistryRef& ref() const { return ref_; }
  bool operator==(const FunctionRef& o) const { return ref_.sameAs(o.ref_); }

 private:
  detail::RegistryRef ref_;
};

}  // namespace lua
