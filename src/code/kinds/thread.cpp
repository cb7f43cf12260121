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

}  // namespace game
