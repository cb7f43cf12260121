#pragma once
// Cooperative threads as C++20 coroutines.
//
// A Task is a lazily started coroutine. A Thread runs one root Task; the Scheduler resumes every live
// Thread once per frame, in the order the threads were started. Tasks nest: `co_await someTask()`
// runs the inner task inside the same thread and continues when it returns (its value or exception
// passes to the awaiting task).
//
// Waits, each of which yields at least once:
//   co_await nextFrame();            resume on the next pass
//   co_await waitSeconds(s);         until s seconds of simulated time have passed
//   co_await waitUntil(pred);        until pred() is true at the start of a pass
//   co_await waitFor(action);        until the action is no longer busy
//   co_await event.wait();           until the event is raised
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace eng {

class Thread;

namespace detail {

struct PromiseBase {
  std::coroutine_handle<> continuation;
  std::exception_ptr exception;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
      auto c = h.promise().continuation;
      return c ? c : std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };

  std::suspend_always initial_suspend() noexcept { return {}; }
  FinalAwaiter final_suspend() noexcept { return {}; }
  void unhandled_exception() noexcept { exception = std::current_exception(); }
};

template <class T>
struct Promise : PromiseBase {
  std::optional<T> value;
  template <class U>
  void return_value(U&& v) {
    value.emplace(std::forward<U>(v));
  }
  T take() {
    if (exception) std::rethrow_exception(exception);
    return std::move(*value);
  }
};

template <>
struct Promise<void> : PromiseBase {
  void return_void() noexcept {}
  void take() {
    if (exception) std::rethrow_exception(exception);
  }
};

}  // namespace detail

template <class T = void>
class [[nodiscard]] Task {
 public:
  struct promise_type : detail::Promise<T> {
    Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) : h_(h) {}
  Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { reset(); }

  bool valid() const { return static_cast<bool>(h_); }
  bool done() const { return !h_ || h_.done(); }
  Handle handle() const { return h_; }
  // Destroys the coroutine frame (and every task it awaits).
  void reset() {
    if (h_) std::exchange(h_, {}).destroy();
  }
  std::exception_ptr exception() const { return h_ ? h_.promise().exception : nullptr; }

  // Awaiting a task runs it inside the awaiting thread.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
    h_.promise().continuation = parent;
    return h_;
  }
  T await_resume() { return h_.promise().take(); }

 private:
  Handle h_;
};

// Suspends the current thread until the scheduler's next pass where ready() holds.
// A null predicate means "the next pass".
struct WaitUntil {
  std::function<bool()> ready;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h);
  void await_resume() const noexcept {}
};

inline WaitUntil nextFrame() { return WaitUntil{}; }
inline WaitUntil waitUntil(std::function<bool()> pred) { return WaitUntil{std::move(pred)}; }

// Waits until s seconds of simulated time have passed since the call (always at least one pass).
WaitUntil waitSeconds(double s);

// Anything a thread can wait on to finish.
class Waitable {
 public:
  virtual ~Waitable() = default;
  virtual bool isBusy() const = 0;
};
// Waits while the action is busy; an action that is gone counts as finished.
WaitUntil waitFor(std::shared_ptr<const Waitable> w);

// A one-to-many signal that threads can wait on. Each raise wakes every thread waiting at that time.
// Waiters keep the event's state alive, so an event may go away while threads wait on it.
class Event {
 public:
  void raise() { ++*count_; }
  unsigned count() const { return *count_; }
  WaitUntil wait() const {
    return WaitUntil{[c = count_, seen = *count_] { return *c != seen; }};
  }

 private:
  std::shared_ptr<unsigned> count_ = std::make_shared<unsigned>(0);
};

}  // namespace eng
