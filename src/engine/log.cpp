/*
 * Passes each line to the installed sink, or to standard output when there is none. LogCapture
 * installs itself as the sink and puts the previous one back when destroyed.
 */
#include "engine/log.hpp"

#include <cstdio>

namespace eng {
namespace {
LogSink& sink() {
  static LogSink s;
  return s;
}
}  // namespace

void logLine(std::string_view line) {
  if (auto& s = sink()) {
    s(line);
    return;
  }
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

LogSink setLogSink(LogSink s) {
  LogSink old = std::move(sink());
  sink() = std::move(s);
  return old;
}

LogCapture::LogCapture() {
  // The sink holds this, so the capture must stay at its address while installed.
  previous_ = setLogSink([this](std::string_view l) { lines_.emplace_back(l); });
}

// Nested captures must end in reverse order for the right sink to return.
LogCapture::~LogCapture() { setLogSink(std::move(previous_)); }

bool LogCapture::contains(std::string_view text) const {
  for (const auto& l : lines_)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace eng
