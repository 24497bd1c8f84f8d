/*
 * Controls tracing through the TraceLog singleton, whose state decides whether a start or stop is
 * accepted. Callbacks passed to the controller's own methods run before the method returns, and a
 * false result means the request was refused. StopTracing() passes the recorded events as JSON to
 * an endpoint; the file endpoint writes them on the thread pool and reports the outcome later.
 */
#include "engine/content/tracing_controller.h"

#include <utility>

#include "engine/base/files.h"
#include "engine/base/logging.h"
#include "engine/base/task_runner.h"
#include "engine/base/thread_pool.h"

namespace content {

namespace {

using base::trace_event::TraceLog;

class FileEndpoint : public TracingController::TraceDataEndpoint {
 public:
  FileEndpoint(base::FilePath path, base::OnceCallback<void(bool)> done)
      : path_(std::move(path)), done_(std::move(done)) {}

  // StopTracing() destroys the endpoint on return, so the tasks own all they use: a copy of the
  // path, the JSON, the callback and a shared flag that carries the result to the reply. done_ is
  // moved away, so an endpoint can take data only once.
  void ReceiveTraceData(std::string json) override {
    auto written = std::make_shared<bool>(false);
    base::ThreadPool::PostTaskAndReply(
        FROM_HERE,
        base::BindOnce(
            [](base::FilePath path, std::string json, std::shared_ptr<bool> written) {
              // An empty folder needs no creating; otherwise a failure to create it skips the
              // write and reports false.
              const base::FilePath folder = path.DirName();
              *written =
                  (folder.empty() || base::CreateDirectory(folder)) && base::WriteFile(path, json);
            },
            path_, std::move(json), written),
        base::BindOnce([](base::OnceCallback<void(bool)> done,
                          std::shared_ptr<bool> written) { std::move(done).Run(*written); },
                       std::move(done_), written));
  }

 private:
  const base::FilePath path_;
  base::OnceCallback<void(bool)> done_;
};

}  // namespace

// static
std::unique_ptr<TracingController::TraceDataEndpoint> TracingController::CreateFileEndpoint(
    const base::FilePath& path,
    base::OnceCallback<void(bool written)> done) {
  return std::make_unique<FileEndpoint>(path, std::move(done));
}

// static
TracingController* TracingController::GetInstance() {
  // Never deleted, so it stays usable while other statics are destroyed at exit.
  static TracingController* controller = new TracingController;
  return controller;
}

bool TracingController::GetCategories(
    base::OnceCallback<void(const std::set<std::string>&)> callback) {
  std::move(callback).Run(TraceLog::GetInstance()->KnownCategories());
  return true;
}

// When the log refuses, started is dropped without being run.
bool TracingController::StartTracing(const base::trace_event::TraceConfig& config,
                                     base::OnceClosure started) {
  if (!TraceLog::GetInstance()->SetEnabled(config))
    return false;
  std::move(started).Run();
  return true;
}

bool TracingController::IsTracing() const {
  return TraceLog::GetInstance()->IsEnabled();
}

// On refusal the endpoint is destroyed without receiving data, so a file endpoint's callback does
// not run.
bool TracingController::StopTracing(std::unique_ptr<TraceDataEndpoint> endpoint) {
  TraceLog* log = TraceLog::GetInstance();
  if (!endpoint || !log->IsEnabled())
    return false;
  // Recording ends before the events are taken.
  log->SetDisabled();
  endpoint->ReceiveTraceData(log->TakeEventsAsJson());
  return true;
}

bool TracingController::GetTraceBufferUsage(base::OnceCallback<void(float, size_t)> callback) {
  TraceLog* log = TraceLog::GetInstance();
  std::move(callback).Run(log->BufferUsage(), log->ApproximateEventCount());
  return true;
}

}  // namespace content
