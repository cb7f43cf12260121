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
};

// A desktop window has no sessions: the listeners are never called.
class DesktopAppSession final : public AppSession {
 public:
  bool available() const override { return false; }
  void setSessionStartListener(StartListener) override {}
  void setSessionEndListener(EndListener) override {}
};

}  // namespace eng
