#pragma once
// A shared library opened when it is first needed instead of linked, its calls bound by name: for
// the libraries whose own dependencies would otherwise be loaded and bound by every start (libcurl,
// SDL_mixer). The library stays loaded to the end of the process.
#include <string>

namespace eng {

class RuntimeLibrary {
 public:
  // Opens the library `soname`; `what` names it in the errors ("libcurl cannot be opened: ...").
  RuntimeLibrary(const char* soname, std::string what);

  // Binds `fn` to the call `name` (nullptr when the library lacks it, which sets the error).
  template <class Fn>
  void bind(Fn*& fn, const char* name) {
    fn = reinterpret_cast<Fn*>(symbol(name));
  }

  // Opened, and every call bound so far found; otherwise why not (the first failure).
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  void* symbol(const char* name);

  void* handle_ = nullptr;
  std::string what_, error_;
};

// A library's table of bound calls, made once: the calls, or why they cannot be had.
template <class Calls>
struct BoundCalls {
  Calls calls{};
  std::string error;  // empty when every call is there

  const Calls* get(std::string* why) const {
    if (!error.empty() && why) *why = error;
    return error.empty() ? &calls : nullptr;
  }
};

}  // namespace eng
