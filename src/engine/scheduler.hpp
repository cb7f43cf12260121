#pragma once
// Threads and the scheduler that resumes them once per frame.
//
// Rules the game relies on:
//  - live threads resume once per pass, in the order they were (last) started;
//  - a thread started during a pass first runs on the next pass;
//  - stopping a thread that is running lets it go on to its next suspension; it is never resumed
//    again and its frame is destroyed then. Stopping a suspended thread destroys its frame at once;
//  - an exception that leaves a thread's root task is reported to the error handler and ends that
//    thread only.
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

  Scheduler* scheduler_;
  Task<> task_;
  std::vector<Task<>> dying_;  // frames stopped while executing, destroyed when they suspend
  std::coroutine_handle<> leaf_;
  std::function<bool()> ready_;
  std::uint64_t generation_ = 0;
  std::uint64_t resumeGeneration_ = 0;  // generation_ when the current resume began
  bool live_ = false;
  bool executing_ = false;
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
