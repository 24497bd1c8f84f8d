#include "engine/content/browser_main_loop.h"

#include <optional>
#include <string>
#include <utility>

#include "engine/base/current_thread.h"
#include "engine/base/logging.h"
#include "engine/base/run_loop.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/base/task_runner.h"
#include "engine/base/thread.h"
#include "engine/base/thread_pool.h"
#include "engine/ipc/message_pump_epoll.h"

namespace content {

namespace {

BrowserMainLoop* g_browser_main_loop = nullptr;

}  // namespace

BrowserMainLoop::BrowserMainLoop(const MainFunctionParams& parameters,
                                 std::unique_ptr<BrowserMainParts> parts)
    : parameters_(parameters), parts_(std::move(parts)) {
  CHECK(parts_) << "the browser main loop needs the embedder's main parts ";
  CHECK(!g_browser_main_loop) << "one browser main loop per process ";
  g_browser_main_loop = this;
  if (!base::ThreadPoolInstance::Get()) {
    base::ThreadPoolInstance::Create(std::string(kBrowserWorkerPoolName));
    owns_worker_pool_ = true;
  }
}

BrowserMainLoop::~BrowserMainLoop() {
  // Threads that start-up made are stopped even when nobody asked for the shutdown stages.
  if (created_threads_ && !shut_down_) {
    shut_down_ = true;
    io_thread_->Stop();
    io_registration_.reset();
    if (owns_worker_pool_)
      base::ThreadPoolInstance::Get()->Shutdown();
  }
  parts_.reset();
  ui_registration_.reset();
  io_thread_.reset();
  if (owns_worker_pool_)
    base::ThreadPoolInstance::Set(nullptr);
  g_browser_main_loop = nullptr;
}

// static
BrowserMainLoop* BrowserMainLoop::GetInstance() {
  return g_browser_main_loop;
}

int BrowserMainLoop::EarlyInitialization() {
  const int result = parts_->PreEarlyInitialization();
  if (result != 0) {
    result_code_ = result;
    return result;
  }
  // The engine's own early set-up has nothing to do in this model.
  parts_->PostEarlyInitialization();
  return 0;
}

void BrowserMainLoop::InitializeToolkit() {
  parts_->ToolkitInitialized();
}

void BrowserMainLoop::PreCreateMainMessageLoop() {
  parts_->PreCreateMainMessageLoop();
}

void BrowserMainLoop::CreateMainMessageLoop() {
  CHECK(base::CurrentThread::IsSet()) << "the browser main loop runs on a thread with a task loop ";
  if (!ui_registration_) {
    ui_registration_ = std::make_unique<BrowserThread::ScopedRegistration>(
        BrowserThread::UI, base::SingleThreadTaskRunner::GetCurrentDefault());
  }
}

int BrowserMainLoop::CreateStartupTasks() {
  result_code_ = parts_->PreCreateThreads();
  if (result_code_ > 0)
    return result_code_;
  CreateThreads();
  parts_->PostCreateThreads();
  result_code_ = parts_->PreMainMessageLoopRun();
  return result_code_ > 0 ? result_code_ : 0;
}

void BrowserMainLoop::CreateThreads() {
  if (owns_worker_pool_)
    base::ThreadPoolInstance::Get()->Start();
  io_thread_ = std::make_unique<base::Thread>(std::string(kBrowserIOThreadName));
  CHECK(io_thread_->Start()) << "cannot start the browser's IO thread ";
  io_registration_ = std::make_unique<BrowserThread::ScopedRegistration>(BrowserThread::IO,
                                                                         io_thread_->task_runner());
  created_threads_ = true;
}

void BrowserMainLoop::RunMainMessageLoop() {
  auto run_loop = std::make_unique<base::RunLoop>();
  parts_->WillRunMainMessageLoop(run_loop);
  if (run_loop)
    run_loop->Run();
}

void BrowserMainLoop::ShutdownThreadsAndCleanUp() {
  // Nothing was started when start-up ended before the threads existed.
  if (!created_threads_ || shut_down_)
    return;
  shut_down_ = true;
  parts_->PostMainMessageLoopRun();
  // What was posted to the IO thread still runs; afterwards its runner refuses tasks, and then the
  // thread loses its name.
  io_thread_->Stop();
  io_registration_.reset();
  if (owns_worker_pool_)
    base::ThreadPoolInstance::Get()->Shutdown();
  parts_->PostDestroyThreads();
}

int RunBrowserMainLoop(const MainFunctionParams& parameters,
                       std::unique_ptr<BrowserMainParts> parts) {
  // The UI thread's pump also watches descriptors, so that the pipes bound on it are read and
  // dispatched right there instead of through the I/O thread.
  std::optional<base::SingleThreadTaskExecutor> primary_thread_loop;
  if (!base::CurrentThread::IsSet())
    primary_thread_loop.emplace(ipc::MessagePumpEpoll::Create());

  int result_code = 0;
  {
    BrowserMainLoop main_loop(parameters, std::move(parts));
    result_code = main_loop.EarlyInitialization();
    if (result_code != 0)
      return result_code;
    main_loop.InitializeToolkit();
    main_loop.PreCreateMainMessageLoop();
    main_loop.CreateMainMessageLoop();
    if (main_loop.CreateStartupTasks() <= 0)
      main_loop.RunMainMessageLoop();
    main_loop.ShutdownThreadsAndCleanUp();
    result_code = main_loop.GetResultCode();
  }
  return result_code;
}

}  // namespace content
