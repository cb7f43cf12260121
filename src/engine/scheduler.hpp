#pragma once
// Threads and the scheduler that resumes them once per frame.
//
// Rules the game relies on:
//  - live threads resume once per pass, in the order they were (last) started;
//  - a thread started during a pass first runs on the next pass;
//  - stopping a thread that is running lets it go on to its next suspension; it is never resumed
//    again and its frame is destroyed then. Stopping a suspended thread destroys its frame at once;
//  - an exception that leaves a thread's root task is reported to the error handler and ends that
//    thread only;
//  - a thread bound to its owner holds the owner while it runs (its wait's test included) and stops,
//    its frame destroyed unrun, once the owner is gone.
#include <cassert>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "engine/task.hpp"

namespace eng {

class Clock;
class Scheduler;

class Thread : public std::enable_shared_from_this<Thread> {
 public:
  explicit Thread(Scheduler& s) : scheduler_(&s) {}
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts the task on this thread (stopping what ran before); it first runs on the next pass.
  void run(Task<> task);
  // Stops the thread (see the rules above).
  void stop();
  // Started and not yet finished or stopped.
  bool isBusy() const { return live_; }
  // True while this thread's code is executing.
  bool isExecuting() const { return executing_; }

  // The thread whose code is executing now, or nullptr between passes.
  static Thread* current();

  Scheduler& scheduler() const { return *scheduler_; }

 private:
  friend class Scheduler;
  friend struct WaitUntil;
  friend struct BindOwner;
  // Takes the hold on the owner of a bound thread for this resume; false (the thread stopped) when
  // the owner is gone.
  bool pinOwner();

  Scheduler* scheduler_;
  Task<> task_;
  std::vector<Task<>> dying_;  // frames stopped while executing, destroyed when they suspend
  std::coroutine_handle<> leaf_;
  std::function<bool()> ready_;
  std::uint64_t generation_ = 0;
  std::uint64_t resumeGeneration_ = 0;  // generation_ when the current resume began
  bool live_ = false;
  bool executing_ = false;
  bool bound_ = false;
  std::weak_ptr<const void> owner_;
  std::shared_ptr<const void> pin_;  // the owner, held while the thread runs
};

// Binds the running thread to its owner until it runs another task or stops (see the rules
// above); when the owner is already gone the thread stops here and the coroutine goes no further.
// A coroutine that reaches its owner only through an `Owned` handle thus never outlives it.
struct BindOwner {
  std::weak_ptr<const void> owner;
  bool await_ready();
  void await_suspend(std::coroutine_handle<>) const noexcept {}
  void await_resume() const noexcept {}
};
inline BindOwner bindOwner(std::weak_ptr<const void> owner) { return BindOwner{std::move(owner)}; }
// Runs the task on its thread bound to `owner`.
Task<> boundTo(std::weak_ptr<const void> owner, Task<> task);

// A coroutine's handle on its owner, weak across suspensions. On a thread bound to that owner the
// owner is held while the thread runs, so between two suspensions the handle reaches it the way a
// pointer would.
template <class T>
class Owned {
 public:
  Owned() = default;
  Owned(std::weak_ptr<T> owner) : owner_(std::move(owner)) {}
  Owned(const std::shared_ptr<T>& owner) : owner_(owner) {}
  T* get() const {
    auto p = owner_.lock();
    assert(p && "an owner used after it is gone");
    return p.get();
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  std::shared_ptr<T> lock() const { return owner_.lock(); }
  const std::weak_ptr<T>& weak() const { return owner_; }

 private:
  std::weak_ptr<T> owner_;
};

class Scheduler {
 public:
  using ErrorHandler = std::function<void(std::exception_ptr)>;

  explicit Scheduler(Clock& clock) : clock_(&clock) {}
  ~Scheduler();

  std::shared_ptr<Thread> makeThread() { return std::make_shared<Thread>(*this); }
  // Makes a thread and starts the task on it.
  std::shared_ptr<Thread> start(Task<> task);

  // One pass: resumes every thread that was live when the pass began and whose wait is over.
  void pass();

  // Number of live threads.
  std::size_t liveCount() const;

  Clock& clock() const { return *clock_; }
  void setErrorHandler(ErrorHandler h) { onError_ = std::move(h); }

 private:
  friend class Thread;
  struct Entry {
    std::shared_ptr<Thread> thread;
    std::uint64_t generation;
  };
  void enqueue(const std::shared_ptr<Thread>& t);
  void resume(Thread& t);
  void reportError(std::exception_ptr e);

  Clock* clock_;
  std::vector<Entry> entries_;
  ErrorHandler onError_;
  bool inPass_ = false;
};

}  // namespace eng
