/*
 * Splits paths at the last slash, tests for files, and wraps the engine's waits, timers and
 * threads. callWithDelay and runInThread reach the engine through the game context; the first does
 * nothing when there is no context or no action manager.
 */
#include "code/util/util.hpp"

#include <sys/stat.h>

#include "code/context.hpp"
#include "engine/anim/action_manager.hpp"
#include "engine/anim/timer.hpp"
#include "engine/engine.hpp"

namespace game::util {

std::optional<std::string> getFilenameFromPath(std::string_view path) {
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return std::string(path);
  // "a/b/" has no name after its last slash, which differs from an empty path, returned as "".
  if (slash + 1 == path.size()) return std::nullopt;
  return std::string(path.substr(slash + 1));
}

std::string getFolderFromPath(std::string_view path) {
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return "";
  return std::string(path.substr(0, slash + 1));
}

bool fileExists(const std::string& path) {
  struct stat st;
  // A folder exists for stat too, so the file type is tested as well.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

eng::Task<> block(std::shared_ptr<const eng::Waitable> action) {
  if (!action || !action->isBusy()) co_return;
  co_await eng::waitFor(std::move(action));
}

eng::Task<> waitSeconds(double s) { co_await eng::waitSeconds(s); }

void callWithDelay(std::function<void()> fn, double seconds) {
  auto* c = GameContext::current();
  if (!c || !c->actions) return;
  auto timer = std::make_shared<eng::Timer>(*c->actions);
  timer->setSpan(seconds);
  // The manager holds the started timer; the listener stops it at its first loop event.
  std::weak_ptr<eng::Timer> weak = timer;
  // A shared pointer here would make the timer own itself. The timer stops before fn runs, so it
  // has ended whatever fn does.
  timer->setListener(eng::TimerEvent::Loop, [weak, fn = std::move(fn)] {
    if (auto t = weak.lock()) t->stop();
    if (fn) fn();
  });
  timer->start();
}

std::shared_ptr<eng::Thread> runInThread(eng::Task<> task) { return ctx().engine->scheduler().start(std::move(task)); }

}  // namespace game::util
