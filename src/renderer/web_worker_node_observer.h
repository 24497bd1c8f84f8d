// WebWorkerNodeObserver: the Node environment of a dedicated worker whose page's
// nodeIntegrationInWorker setting is on. One per worker thread at most, kept in a thread-local
// slot (each thread sees its own): the worker kind's loop integration (a private Node loop,
// polled from the worker's own message loop) and the one environment in the worker's context,
// made when the worker's script is about to run (`require` and `process` in its global, before
// its first line) and released when its context goes, "exit" emitted on its process object first.
//
// Ownership: the thread-local slot owns the observer, from the worker's first evaluation until
// its context goes. Threading: the worker's thread.
#ifndef SRC_RENDERER_WEB_WORKER_NODE_OBSERVER_H_
#define SRC_RENDERER_WEB_WORKER_NODE_OBSERVER_H_

#include <v8.h>

#include <memory>

#include "src/startup/node_environment.h"
#include "src/startup/node_integration.h"

namespace brindlex {

class WebWorkerNodeObserver {
 public:
  WebWorkerNodeObserver(const WebWorkerNodeObserver&) = delete;
  WebWorkerNodeObserver& operator=(const WebWorkerNodeObserver&) = delete;
  ~WebWorkerNodeObserver();

  // The observer of the calling thread; null when it has none.
  static WebWorkerNodeObserver* ForCurrentThread();

  // The worker's context (entered) is about to run its script: makes the thread's observer and
  // the environment, unless the thread has one already (a second evaluation makes none).
  static void WorkerContextCreated(v8::Local<v8::Context> context);
  // The worker's context is about to go: "exit" on the environment's process object, then the
  // environment and the thread's observer go. Nothing for a thread without an observer.
  static void WorkerContextWillBeDestroyed(v8::Local<v8::Context> context);

 private:
  WebWorkerNodeObserver();

  std::unique_ptr<NodeIntegration> loop_integration_;
  NodeEnvironmentHandle environment_;
};

}  // namespace brindlex

#endif  // SRC_RENDERER_WEB_WORKER_NODE_OBSERVER_H_
