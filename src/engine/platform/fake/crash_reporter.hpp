#pragma once
// A fake crash reporter: records the app id and whether a key and a secret were given.
#include "engine/platform/call_log.hpp"
#include "engine/platform/crash_reporter.hpp"

namespace eng {

class FakeCrashReporter final : public CrashReporter, public FakeBridge {
 public:
  explicit FakeCrashReporter(bool isPresent = true) : FakeBridge(isPresent) {}
  bool available() const override { return present; }
  void start(const CrashReporterSettings& s) override {
    calls.record("start", {s.appId, s.apiKey ? "key" : "no key", s.apiSecret ? "secret" : "no secret"});
  }
};

}  // namespace eng
