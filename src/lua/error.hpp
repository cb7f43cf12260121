#pragma once
// A Lua error as C++ sees it at the boundary: the message (with the file and line Lua put in
// front of it) and the stack traceback taken where it was raised.
#include <stdexcept>
#include <string>

namespace lua {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message, std::string traceback = {}, bool logged = false)
      : std::runtime_error(message), traceback_(std::move(traceback)), logged_(logged) {}
  const std::string& traceback() const { return traceback_; }
  // True when the content's own `error` already wrote the message and a trace to the log.
  bool logged() const { return logged_; }

 private:
  std::string traceback_;
  bool logged_;
};

}  // namespace lua
