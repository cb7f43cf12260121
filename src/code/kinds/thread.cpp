#include "code/kinds/thread.hpp"

#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "code/log.hpp"
#include "engine/engine.hpp"

namespace game {

Thread::Thread(eng::Scheduler& s) : eng::Thread(s), Element("thread") {
  addCleanUpPart([this] {
    log::res("cleanUp thread");
    stop();
  });
}

std::shared_ptr<Thread> makeThread(Environment& env) {
  return env.add(Element::make<Thread>(ctx().engine->scheduler()));
}

namespace {
// The scheduler holds the thread while this frame runs, so the release drops no live thread.
eng::Task<> thenLeave(eng::Task<> job, std::weak_ptr<Environment> env, std::weak_ptr<Thread> self) {
  co_await std::move(job);
  auto e = env.lock();
  auto t = self.lock();
  if (e && t) e->release(*t);
}
}  // namespace

std::shared_ptr<Thread> runOnce(Environment& env, eng::Task<> job) {
  auto t = makeThread(env);
  t->run(thenLeave(std::move(job), env.weak_from_this(), t));
  return t;
}

}  // namespace game
