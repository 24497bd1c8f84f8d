// BrowserMainLoop: the engine's main loop of the main (browser) process. It brings the process
// up around the embedder's BrowserMainParts (browser_main_parts.h has the stage order), runs the
// main message loop on the primary thread, and tears the process down again:
//
//   early initialisation      stages 1 and 2
//   toolkit                   stage 3
//   main message loop         stage 4, then the primary thread is registered as BrowserThread::UI
//   start-up tasks            stage 5, then the worker pool starts and the IO thread starts and is
//                             registered as BrowserThread::IO, stage 6, stage 7
//   run                       stage 8, then the run loop runs until something quits it
//   shutdown                  stage 9, the IO thread stops (its registration ends), the worker pool
//                             shuts down (draining what is ready), stage 10
//   destruction               the parts are deleted, then the UI registration ends
//
// The process-wide worker pool is made with the loop when the process has none (so that work
// posted during the early stages waits for the pool to start) and is shut down and destroyed by
// it; a pool that someone else made is left to its owner. The "Mojo IPC" thread is the content
// main runner's, not this loop's.
//
// The result code starts at 0. Stage 1's non-zero result, stage 5's and stage 7's results are
// written into it; SetResultCode() overwrites it (the embedder does so to hand over the code with
// which the process is to end). RunBrowserMainLoop() answers it.
//
// Ownership: one loop per process; it owns the parts. Threading: made, run and destroyed on the
// primary thread, which must have a task loop (RunBrowserMainLoop makes one when it has none).
// GetInstance() and the result code are for the UI thread too.
#ifndef ENGINE_CONTENT_BROWSER_MAIN_LOOP_H_
#define ENGINE_CONTENT_BROWSER_MAIN_LOOP_H_

#include <memory>
#include <string_view>

#include "engine/content/browser_main_parts.h"
#include "engine/content/browser_thread.h"
#include "engine/content/main_function_params.h"

namespace base {
class Thread;
}  // namespace base

namespace content {

// Thread names, as logs and debuggers show them.
inline constexpr std::string_view kBrowserIOThreadName = "BrowserIO";
inline constexpr std::string_view kBrowserWorkerPoolName = "BrowserWorker";

class BrowserMainLoop {
 public:
  // `parts` must not be null.
  BrowserMainLoop(const MainFunctionParams& parameters, std::unique_ptr<BrowserMainParts> parts);
  BrowserMainLoop(const BrowserMainLoop&) = delete;
  BrowserMainLoop& operator=(const BrowserMainLoop&) = delete;
  // Stops what still runs (as ShutdownThreadsAndCleanUp() would, without stages 9 and 10 when they
  // ran already), deletes the parts and ends the UI registration.
  ~BrowserMainLoop();

  // The loop of this process while it lives, else null.
  static BrowserMainLoop* GetInstance();

  // The phases, in this order (RunBrowserMainLoop calls them). A phase that answers a code ends
  // start-up when the code says so (see the file comment); ShutdownThreadsAndCleanUp() may be
  // called after any phase and then does what that phase requires.
  int EarlyInitialization();
  void InitializeToolkit();
  void PreCreateMainMessageLoop();
  void CreateMainMessageLoop();
  int CreateStartupTasks();
  void RunMainMessageLoop();
  void ShutdownThreadsAndCleanUp();

  int GetResultCode() const { return result_code_; }
  void SetResultCode(int code) { result_code_ = code; }

  const MainFunctionParams& parameters() const { return parameters_; }
  BrowserMainParts* parts() const { return parts_.get(); }

 private:
  void CreateThreads();

  const MainFunctionParams parameters_;
  std::unique_ptr<BrowserMainParts> parts_;
  int result_code_ = 0;
  bool owns_worker_pool_ = false;
  bool created_threads_ = false;
  bool shut_down_ = false;
  std::unique_ptr<BrowserThread::ScopedRegistration> ui_registration_;
  std::unique_ptr<base::Thread> io_thread_;
  std::unique_ptr<BrowserThread::ScopedRegistration> io_registration_;
};

// Runs the whole loop with `parts` (not null) and answers its result code. Gives the primary
// thread a task loop for the run when it has none.
int RunBrowserMainLoop(const MainFunctionParams& parameters,
                       std::unique_ptr<BrowserMainParts> parts);

}  // namespace content

#endif  // ENGINE_CONTENT_BROWSER_MAIN_LOOP_H_
