#include "engine/scheduler.hpp"

#include <algorithm>
#include <cassert>
#include <string>

#include "engine/clock.hpp"
#include "engine/log.hpp"

namespace eng {
namespace {
Thread* g_current = nullptr;
}

Thread* Thread::current() { return g_current; }

Thread::~Thread() = default;

void Thread::run(Task<> task) {
  stop();
  task_ = std::move(task);
  leaf_ = task_.handle();
  ready_ = nullptr;
  live_ = task_.valid();
  if (live_) scheduler_->enqueue(shared_from_this());
}

void Thread::stop() {
  ++generation_;
  live_ = false;
  ready_ = nullptr;
  leaf_ = {};
  bound_ = false;
  owner_.reset();
  if (!task_.valid()) return;
  if (executing_) {
    dying_.push_back(std::move(task_));
  } else {
    Task<> old = std::move(task_);
    old.reset();  // locals' destructors run now
  }
}

bool Thread::pinOwner() {
  if (!bound_) return true;
  pin_ = owner_.lock();
  if (pin_) return true;
  stop();
  return false;
}

bool BindOwner::await_ready() {
  Thread* t = Thread::current();
  assert(t && "bindOwner outside a thread");
  t->bound_ = true;
  t->owner_ = owner;
  // Stops the thread when the owner is gone; the coroutine then suspends here for good.
  return t->pinOwner();
}

Task<> boundTo(std::weak_ptr<const void> owner, Task<> task) {
  co_await bindOwner(std::move(owner));
  co_await std::move(task);
}

void WaitUntil::await_suspend(std::coroutine_handle<> h) {
  Thread* t = Thread::current();
  assert(t && "a wait outside a thread");
  // A frame that was stopped (or replaced) while it ran must not take over the thread.
  if (t->generation_ != t->resumeGeneration_) return;
  t->leaf_ = h;
  t->ready_ = std::move(ready);
}

WaitUntil waitSeconds(double s) {
  Thread* t = Thread::current();
  assert(t && "waitSeconds outside a thread");
  Clock* clock = &t->scheduler().clock();
  const double t0 = clock->elapsed();
  // A little slack so that n steps of 1/n s count as a whole second despite rounding.
  return WaitUntil{[clock, t0, s] { return clock->elapsed() - t0 >= s - 1e-9; }};
}

WaitUntil waitFor(std::shared_ptr<const Waitable> w) {
  std::weak_ptr<const Waitable> weak = w;
  return WaitUntil{[weak] {
    auto a = weak.lock();
    return !a || !a->isBusy();
  }};
}

Scheduler::~Scheduler() {
  // Destroy frames while the scheduler still exists (their destructors may touch it).
  auto entries = std::move(entries_);
  for (auto& e : entries)
    if (e.thread->generation_ == e.generation) e.thread->stop();
}

std::shared_ptr<Thread> Scheduler::start(Task<> task) {
  auto t = makeThread();
  t->run(std::move(task));
  return t;
}

void Scheduler::enqueue(const std::shared_ptr<Thread>& t) { entries_.push_back({t, t->generation_}); }

std::size_t Scheduler::liveCount() const {
  return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) {
    return e.thread->live_ && e.thread->generation_ == e.generation;
  }));
}

void Scheduler::pass() {
  assert(!inPass_);
  inPass_ = true;
  const std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Copy: resuming may append entries and reallocate the vector.
    Entry e = entries_[i];
    Thread& t = *e.thread;
    if (t.generation_ != e.generation || !t.live_) continue;
    if (!t.pinOwner()) continue;
    if (t.ready_) {
      // Called through a copy: a wait's test that drops the last hold on its thread's owner stops
      // the thread, which clears the test while it runs.
      const auto ready = t.ready_;
      const bool go = ready();
      if (t.generation_ != e.generation || !t.live_ || !go) {
        t.pin_.reset();
        continue;
      }
    }
    resume(t);
    t.pin_.reset();  // the last hold on the owner may go here, and with it the thread's frame
  }
  std::erase_if(entries_, [](const Entry& e) { return e.thread->generation_ != e.generation || !e.thread->live_; });
  inPass_ = false;
}

void Scheduler::resume(Thread& t) {
  // Keep the thread alive while it runs even if its owner lets go of it.
  auto keep = t.shared_from_this();
  t.ready_ = nullptr;
  auto leaf = t.leaf_;
  Thread* outer = g_current;
  g_current = &t;
  t.executing_ = true;
  t.resumeGeneration_ = t.generation_;
  leaf.resume();
  t.executing_ = false;
  g_current = outer;

  // Frames stopped while they ran are destroyed now that they are suspended.
  auto dying = std::move(t.dying_);
  t.dying_.clear();
  std::exception_ptr err;
  for (auto& d : dying)
    if (d.done() && d.exception()) err = d.exception();
  dying.clear();

  if (t.live_ && t.task_.done()) {
    err = t.task_.exception();
    t.live_ = false;
    ++t.generation_;
    t.task_.reset();
  }
  if (err) reportError(err);
}

void Scheduler::reportError(std::exception_ptr e) {
  if (onError_) {
    onError_(e);
    return;
  }
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    logLine(std::string("error: ") + ex.what());
  } catch (...) {
    logLine("error: unknown error in thread");
  }
}

}  // namespace eng
