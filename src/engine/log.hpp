#pragma once
// The engine log: every line the game prints goes here, and from here to standard output.
// Tests install a sink to read what was logged.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

void logLine(std::string_view line);

using LogSink = std::function<void(std::string_view)>;
// Replaces the sink (standard output by default); returns the previous one.
LogSink setLogSink(LogSink sink);

// Collects log lines while it lives (tests use it to assert on the log).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  const std::vector<std::string>& lines() const { return lines_; }
  bool contains(std::string_view text) const;
  void clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
  LogSink previous_;
};

}  // namespace eng
