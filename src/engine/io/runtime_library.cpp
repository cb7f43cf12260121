/*
 * Opens a shared library and looks up its symbols by name.
 */
#include "engine/io/runtime_library.hpp"

#include <dlfcn.h>

namespace eng {

RuntimeLibrary::RuntimeLibrary(const char* soname, std::string what) : what_(std::move(what)) {
  // RTLD_NOW makes unresolved symbols fail here rather than at a later call.
  handle_ = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = ::dlerror();
    error_ = what_ + " cannot be opened: " + (why ? why : "unknown error");
  }
}

void* RuntimeLibrary::symbol(const char* name) {
  if (!handle_) return nullptr;
  void* p = ::dlsym(handle_, name);
  // A later missing name does not replace the first error.
  if (!p && error_.empty()) error_ = what_ + " has no " + name;
  return p;
}

}  // namespace eng
