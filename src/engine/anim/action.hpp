#pragma once
// Something that runs over simulation steps: anims, timers, seeks and moves.
//
// An action is made with std::make_shared and started on an ActionManager, which holds it until it
// finishes or is stopped, so a started action may be dropped by its maker. The manager advances
// started actions once per simulation step, in the order they were (last) started; an action started
// during a step first advances on the next step. A thread can wait on it (`co_await waitFor(a)`).
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/task.hpp"

namespace eng {

class ActionManager;

class Action : public Waitable, public std::enable_shared_from_this<Action> {
 public:
  explicit Action(ActionManager& manager);
  ~Action() override;
  Action(const Action&) = delete;
  Action& operator=(const Action&) = delete;

  // Starts (or restarts, moving it to the end of the order). Does nothing once the manager is gone.
  void start();
  // Stops without calling the finish listener.
  void stop();
  // A paused action stays busy but does not advance.
  void pause(bool paused = true) { paused_ = paused; }
  bool isPaused() const { return paused_; }

  // Started and neither finished nor stopped.
  bool isBusy() const override { return running_; }

  // Called when the action ends by itself (not when it is stopped).
  void setFinishListener(std::function<void()> fn) { onFinish_ = std::move(fn); }

  ActionManager* manager() const;

 protected:
  // Called by start() before the action joins the manager.
  virtual void onStart() {}
  // One simulation step of dt seconds.
  virtual void step(double dt) = 0;
  // Ends the action from within step(): it is no longer busy, then the finish listener runs.
  void finish();
  // Changes at every start, stop and finish: code that calls listeners checks that its run goes on.
  std::uint64_t runId() const { return generation_; }

 private:
  friend class ActionManager;
  ActionManager* manager_;
  std::weak_ptr<void> managerAlive_;
  std::function<void()> onFinish_;
  std::uint64_t generation_ = 0;
  bool running_ = false;
  bool paused_ = false;
};

}  // namespace eng
