/*
 * Alternates between running the delegate's tasks and sleeping until the next due time or a
 * ScheduleWork() signal.
 */
#include "engine/base/message_pump_default.h"

#include <utility>

namespace base {

MessagePumpDefault::MessagePumpDefault() = default;
MessagePumpDefault::~MessagePumpDefault() = default;

void MessagePumpDefault::Run(Delegate* delegate) {
  bool outer_keep_running = std::exchange(keep_running_, true);
  for (;;) {
    Delegate::NextWorkInfo next = delegate->DoWork();
    // The task may have called Quit(); testing this before is_immediate ends the run even when
    // more work is ready.
    if (!keep_running_)
      break;
    if (next.is_immediate)
      continue;
    delegate->DoIdleWork();
    if (!keep_running_)
      break;
    wake_up_.TimedWaitUntil(next.delayed_run_time);
  }
  keep_running_ = outer_keep_running;
}

void MessagePumpDefault::Quit() {
  keep_running_ = false;
}

void MessagePumpDefault::ScheduleWork() {
  wake_up_.Signal();
}

}  // namespace base
