#include "winsys/com/com_task_runner.h"

#include <thread>

#include "engine/base/callback.h"
#include "engine/base/location.h"
#include "engine/base/logging.h"
#include "engine/base/thread.h"
#include "winsys/com/apartment.h"

namespace winsys {

namespace {

std::shared_ptr<base::Thread> StartApartmentThread(std::string thread_name) {
  auto thread = std::make_shared<base::Thread>(std::move(thread_name));
  CHECK(thread->Start());
  thread->task_runner()->PostTask(FROM_HERE, base::BindOnce([] {
                                    CoInitializeEx(
                                        nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
                                  }));
  return thread;
}

}  // namespace

std::shared_ptr<base::SingleThreadTaskRunner> CreateComStaTaskRunner(std::string thread_name) {
  std::shared_ptr<base::Thread> thread = StartApartmentThread(std::move(thread_name));
  std::shared_ptr<base::SingleThreadTaskRunner> runner = thread->task_runner();
  base::SingleThreadTaskRunner* raw = runner.get();
  // The returned reference keeps the thread; dropping the last one leaves the apartment after the
  // tasks posted so far and joins the thread.
  return std::shared_ptr<base::SingleThreadTaskRunner>(
      raw, [thread, runner = std::move(runner)](base::SingleThreadTaskRunner*) {
        runner->PostTask(FROM_HERE, base::BindOnce(&CoUninitialize));
        // A thread cannot join itself: when its own last task drops the reference (its reply
        // could not be posted), another thread joins it.
        if (runner->RunsTasksInCurrentSequence())
          std::thread([thread] { thread->Stop(); }).detach();
        else
          thread->Stop();
      });
}

std::shared_ptr<base::SingleThreadTaskRunner> CreateComSingleThreadTaskRunner() {
  // Never stopped: it serves the process to its end.
  static const std::shared_ptr<base::Thread>* const thread =
      new std::shared_ptr<base::Thread>(StartApartmentThread("ComSingleThread"));
  return (*thread)->task_runner();
}

}  // namespace winsys
