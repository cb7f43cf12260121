#pragma once
// The bridge to the crash reporter. The API key and secret are per-build settings (iOS only);
// implementations hand them to the vendor library and never log them.
#include <optional>
#include <string>

namespace eng {

struct CrashReporterSettings {
  std::string appId;
  std::optional<std::string> apiKey;
  std::optional<std::string> apiSecret;
};

class CrashReporter {
 public:
  virtual ~CrashReporter() = default;
  virtual bool available() const = 0;
  virtual void start(const CrashReporterSettings& settings) = 0;
};

class DesktopCrashReporter final : public CrashReporter {
 public:
  bool available() const override { return false; }
  void start(const CrashReporterSettings&) override {}
};

}  // namespace eng
