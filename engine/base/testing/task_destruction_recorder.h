// Test helpers that tell where a posted task was destroyed: a refused or dropped task must be
// destroyed on the right thread, and that is only visible through what the task owns.
#ifndef ENGINE_BASE_TESTING_TASK_DESTRUCTION_RECORDER_H_
#define ENGINE_BASE_TESTING_TASK_DESTRUCTION_RECORDER_H_

#include <memory>
#include <thread>

#include "engine/base/callback.h"

namespace base::test {

// Records on which thread it was destroyed.
class DestructionRecorder {
 public:
  explicit DestructionRecorder(std::thread::id* destroyed_on) : destroyed_on_(destroyed_on) {}
  ~DestructionRecorder() { *destroyed_on_ = std::this_thread::get_id(); }

 private:
  std::thread::id* destroyed_on_;
};

// A task that sets `*ran` when it runs and records the thread its bound state dies on.
inline OnceClosure TaskOwning(std::thread::id* destroyed_on, bool* ran) {
  return BindOnce([](bool* ran, std::unique_ptr<DestructionRecorder>) { *ran = true; }, ran,
                  std::make_unique<DestructionRecorder>(destroyed_on));
}

}  // namespace base::test

#endif  // ENGINE_BASE_TESTING_TASK_DESTRUCTION_RECORDER_H_
