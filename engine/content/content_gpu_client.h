// ContentGpuClient: the embedder's answers to the engine in a gpu process. The embedder
// creates one through its content-main delegate, which owns it for the life of the process.
//
// Threading: unless a method says otherwise, called on the process's main thread.
#ifndef ENGINE_CONTENT_CONTENT_GPU_CLIENT_H_
#define ENGINE_CONTENT_CONTENT_GPU_CLIENT_H_

namespace content {

class ContentGpuClient {
 public:
  virtual ~ContentGpuClient() = default;

  // The gpu process's main has begun, before the gpu service runs.
  virtual void GpuProcessStarting() {}
};

}  // namespace content

#endif  // ENGINE_CONTENT_CONTENT_GPU_CLIENT_H_
