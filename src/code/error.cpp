/*
 * Reports an error by logging its message and the native call stack, then throwing ScriptError.
 * The trace is taken before the throw, while the failing frames are still on the stack. Each
 * logged frame passes through describeFrame, which puts a readable C++ name in place of a mangled
 * one where it can.
 */
#include "code/error.hpp"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>

#include "engine/log.hpp"

namespace game {
namespace {

// "binary(mangled+0x12) [0x...]" -> the demangled name when there is one.
std::string describeFrame(const char* symbol) {
  std::string s = symbol;
  const auto open = s.find('(');
  const auto plus = s.find('+', open);
  // "binary(+0x12)" has nothing between the parenthesis and the plus sign, so the whole text is
  // returned.
  if (open == std::string::npos || plus == std::string::npos || plus == open + 1) return s;
  const std::string mangled = s.substr(open + 1, plus - open - 1);
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status),
                                              std::free);
  // A plain C name such as "main" does not demangle and is logged as it is.
  return status == 0 && name ? std::string(name.get()) : mangled;
}

}  // namespace

void logStackTrace() {
  void* frames[32];
  const int n = ::backtrace(frames, 32);
  eng::logLine("stack traceback:");
  std::unique_ptr<char*, void (*)(void*)> symbols(::backtrace_symbols(frames, n), std::free);
  // Skip this function and raise().
  for (int i = 2; i < n && symbols; ++i) eng::logLine("\t" + describeFrame(symbols.get()[i]));
}

void raise(const std::string& message) {
  eng::logLine("error: " + message);
  logStackTrace();
  throw ScriptError(message);
}

}  // namespace game
