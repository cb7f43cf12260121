#pragma once
// App sessions: the platform calls the start listener when the app starts or comes back to the
// foreground (resumed true for the latter) and the end listener when it goes to the background.
#include <functional>

namespace eng {

class AppSession {
 public:
  using StartListener = std::function<void(bool resumed)>;
  using EndListener = std::function<void()>;
  virtual ~AppSession() = default;
  virtual bool available() const = 0;
  virtual void setSessionStartListener(StartListener fn) = 0;
  virtual void setSessionEndListener(EndListener fn) = 0;

  // The app's life as the host drives it: launched (a session starts, not resumed), sent to the
  // background and brought back (the session ends, then starts again resumed), and quit (the
  // session ends). A platform without sessions ignores them.
  virtual void appLaunched() {}
  virtual void appSuspended() {}
  virtual void appResumed() {}
  virtual void appQuit() {}
};

// A desktop window has no sessions: the listeners are never called.
class DesktopAppSession final : public AppSession {
 public:
  bool available() const override { return false; }
  void setSessionStartListener(StartListener) override {}
  void setSessionEndListener(EndListener) override {}
};

}  // namespace eng
