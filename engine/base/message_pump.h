// MessagePump: how a thread's loop waits for work and is woken.
//
// The pump owns the waiting; its Delegate (the single-thread task executor) owns the tasks. A
// pump of another kind (one that also watches file descriptors, say) can replace the default one
// without the task order changing.
//
// Threading: Run() and Quit() are called on the thread that runs the pump; ScheduleWork() from
// any thread.
#ifndef ENGINE_BASE_MESSAGE_PUMP_H_
#define ENGINE_BASE_MESSAGE_PUMP_H_

#include <memory>

#include "engine/base/callback.h"
#include "engine/base/time.h"

namespace base {

class MessagePump {
 public:
  class Delegate {
   public:
    // When the delegate has work next.
    struct NextWorkInfo {
      bool is_immediate = false;
      // Meaningful when not immediate: the due time of the next delayed task, or
      // TimeTicks::Max() when there is none.
      TimeTicks delayed_run_time = TimeTicks::Max();
    };

    virtual ~Delegate() = default;
    // Runs at most one ready task and tells when the next one is due.
    virtual NextWorkInfo DoWork() = 0;
    // Called when no task is ready, before the pump waits.
    virtual void DoIdleWork() = 0;
    // Around work that the pump runs itself instead of as a task (a watched descriptor's
    // callback, which reads and dispatches messages): the thread's task observers see it as a
    // task, as they would the task a message was posted in, so that what they do after each task
    // (running script's pending reactions) follows it too.
    virtual void WillRunNativeWork() {}
    virtual void DidRunNativeWork() {}
  };

  virtual ~MessagePump() = default;

  // Runs until Quit() is called from within the run. Runs may nest: Quit() ends the innermost.
  virtual void Run(Delegate* delegate) = 0;
  virtual void Quit() = 0;
  // Wakes the pump, from any thread, so that it asks its delegate for work again.
  virtual void ScheduleWork() = 0;
};

using MessagePumpFactory = OnceCallback<std::unique_ptr<MessagePump>()>;

}  // namespace base

#endif  // ENGINE_BASE_MESSAGE_PUMP_H_
