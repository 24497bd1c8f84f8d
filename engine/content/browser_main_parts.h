// BrowserMainParts: the embedder's stages of the browser main loop (browser_main_loop.h). The
// loop calls them in this order while it brings the main process up, runs the main message loop
// and tears the process down:
//
//    1 PreEarlyInitialization      first part of early initialisation; a non-zero result ends
//                                  start-up with that code and skips everything below
//    2 PostEarlyInitialization     end of early initialisation
//    3 ToolkitInitialized          the UI toolkit is up
//    4 PreCreateMainMessageLoop    before the main thread becomes the UI thread
//    5 PreCreateThreads            first start-up task; the result becomes the loop's result code,
//                                  and a positive one ends start-up before the threads exist
//    6 PostCreateThreads           the IO thread and the worker pool run
//    7 PreMainMessageLoopRun       last start-up task; the result becomes the loop's result code,
//                                  and a positive one ends start-up (the teardown stages still run)
//    8 WillRunMainMessageLoop      just before the main message loop runs; gets the run loop
//    9 PostMainMessageLoopRun      the main message loop has returned: start of shutdown
//   10 PostDestroyThreads          the IO thread and the worker pool have stopped
//
// Stages 9 and 10 run only when the threads were created (stage 5 let start-up go on).
//
// Ownership: the browser main loop owns the parts and deletes them after the last stage that
// runs, while the UI thread is still registered. Threading: every stage runs on the UI thread
// (the process's primary thread).
#ifndef ENGINE_CONTENT_BROWSER_MAIN_PARTS_H_
#define ENGINE_CONTENT_BROWSER_MAIN_PARTS_H_

#include <memory>

namespace base {
class RunLoop;
}  // namespace base

namespace content {

class BrowserMainParts {
 public:
  BrowserMainParts() = default;
  BrowserMainParts(const BrowserMainParts&) = delete;
  BrowserMainParts& operator=(const BrowserMainParts&) = delete;
  virtual ~BrowserMainParts() = default;

  virtual int PreEarlyInitialization() { return 0; }
  virtual void PostEarlyInitialization() {}
  virtual void ToolkitInitialized() {}
  virtual void PreCreateMainMessageLoop() {}
  virtual int PreCreateThreads() { return 0; }
  virtual void PostCreateThreads() {}
  virtual int PreMainMessageLoopRun() { return 0; }
  // `run_loop` is the loop that is about to run. The parts may keep its quit closure; they may
  // also reset it, and then no loop runs at all.
  virtual void WillRunMainMessageLoop(std::unique_ptr<base::RunLoop>& run_loop) {}
  virtual void PostMainMessageLoopRun() {}
  virtual void PostDestroyThreads() {}
};

}  // namespace content

#endif  // ENGINE_CONTENT_BROWSER_MAIN_PARTS_H_
