/*
 * A session bridge driven by hand: it keeps one listener of each kind and calls it synchronously,
 * whether through the app life calls or directly through startSession and endSession.
 */
#pragma once
#include "engine/platform/app_session.hpp"
#include "engine/platform/call_log.hpp"

namespace eng {

class FakeAppSession final : public AppSession, public FakeBridge {
 public:
  explicit FakeAppSession(bool isPresent = true) : FakeBridge(isPresent) {}
  bool available() const override { return present; }
  void setSessionStartListener(StartListener fn) override { onStart_ = std::move(fn); }
  void setSessionEndListener(EndListener fn) override { onEnd_ = std::move(fn); }

  void appLaunched() override { startSession(false); }
  void appSuspended() override { endSession(); }
  void appResumed() override { startSession(true); }
  void appQuit() override { endSession(); }

  void startSession(bool resumed) {
    // The presence switch is read at each call, and an unset listener is skipped because calling
    // an empty std::function throws.
    if (present && onStart_) onStart_(resumed);
  }
  void endSession() {
    if (present && onEnd_) onEnd_();
  }

 private:
  StartListener onStart_;
  EndListener onEnd_;
};

}  // namespace eng
