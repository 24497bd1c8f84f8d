// ContentRendererClient: the embedder's answers to the engine in a renderer process. The embedder
// creates one through its content-main delegate, which owns it for the life of the process.
//
// Threading: unless a method says otherwise, called on the process's main thread (the render
// thread).
#ifndef ENGINE_CONTENT_CONTENT_RENDERER_CLIENT_H_
#define ENGINE_CONTENT_CONTENT_RENDERER_CLIENT_H_

#include <string>

// Declared rather than included: the embedder's headers that name this interface are read by code
// that does not see the script engine's headers.
namespace v8 {
class Context;
template <class T>
class Local;
}  // namespace v8

namespace content {

class RenderFrame;
struct WebPreferences;

class ContentRendererClient {
 public:
  virtual ~ContentRendererClient() = default;

  // The render thread is about to make the script engine's platform and isolate: the embedder's
  // per-process set-up that the script engine must come after (a script runtime's own process
  // state, which every context later made reads) runs here, once, before any script context.
  virtual void RenderThreadWillStartScriptEngine() {}
  // The render thread, its isolate and its channel are up; no frame exists yet.
  virtual void RenderThreadStarted() {}
  // The render thread is ending: its frames are gone, its isolate (entered, and locked) is still
  // there for the last time. Whatever the client keeps of the isolate goes now; the client itself
  // outlives the thread.
  virtual void RenderThreadWillExit() {}
  // A frame was made (before its first document).
  virtual void RenderFrameCreated(RenderFrame* render_frame) {}
  // A script context of `world_id` was made for the frame's document (the main world's when the
  // document commits, before any of the page's scripts run; an isolated world's on its first use);
  // and the context is about to be released (the document goes).
  // (Both do nothing by default; defined out of line, where the script engine's types are whole.)
  virtual void DidCreateScriptContext(RenderFrame* render_frame,
                                      v8::Local<v8::Context> context,
                                      int world_id);
  virtual void WillReleaseScriptContext(RenderFrame* render_frame,
                                        v8::Local<v8::Context> context,
                                        int world_id);
  // On a dedicated worker's thread: its context (entered) has its global and is about to run the
  // worker's script from `url`, for a document of a page with `preferences`; and it is about to
  // be released, the worker ending.
  virtual void WorkerScriptReadyForEvaluationOnWorkerThread(v8::Local<v8::Context> context,
                                                            const WebPreferences& preferences,
                                                            const std::string& url);
  virtual void WillDestroyWorkerContextOnWorkerThread(v8::Local<v8::Context> context);
};

}  // namespace content

#endif  // ENGINE_CONTENT_CONTENT_RENDERER_CLIENT_H_
