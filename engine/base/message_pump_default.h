// MessagePumpDefault: a pump that only runs tasks, sleeping on an event in between.
//
// Threading: as MessagePump.
#ifndef ENGINE_BASE_MESSAGE_PUMP_DEFAULT_H_
#define ENGINE_BASE_MESSAGE_PUMP_DEFAULT_H_

#include "engine/base/message_pump.h"
#include "engine/base/waitable_event.h"

namespace base {

class MessagePumpDefault : public MessagePump {
 public:
  MessagePumpDefault();
  MessagePumpDefault(const MessagePumpDefault&) = delete;
  MessagePumpDefault& operator=(const MessagePumpDefault&) = delete;
  ~MessagePumpDefault() override;

  // MessagePump:
  void Run(Delegate* delegate) override;
  void Quit() override;
  void ScheduleWork() override;

 private:
  // Per Run(), so that quitting a nested run leaves the outer one running.
  bool keep_running_ = true;
  // Automatic-reset: a wake-up that arrives between the delegate's "nothing to do" and the wait
  // stays signalled, so it is never lost.
  WaitableEvent wake_up_{WaitableEvent::ResetPolicy::kAutomatic};
};

}  // namespace base

#endif  // ENGINE_BASE_MESSAGE_PUMP_DEFAULT_H_
