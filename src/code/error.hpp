#pragma once
// The game's error: logs "error: " and the message, then a stack trace, then throws. Every misuse
// of the framework and every failed start-up step goes through it, so the log shows what went wrong
// even when a caller catches the error.
#include <stdexcept>
#include <string>

namespace game {

class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] void raise(const std::string& message);

// Writes "stack traceback:" and the native frames of the caller to the log.
void logStackTrace();

}  // namespace game
