// DevToolsPipeHandler: the DevTools protocol over two descriptors the process inherited from the
// program that started it: kDevToolsPipeReadFd carries the client's messages, kDevToolsPipeWriteFd
// ours; each message is a JSON text ended by a NUL byte. The client speaks to the browser target
// (devtools_browser_target.h) and reaches pages through its flat sessions.
//
// The descriptors count only when they were open (as pipes or sockets) when the process started:
// by the time the handler starts, the process has opened descriptors of its own, and those must
// never be taken for the client's.
//
// Ownership: whoever starts it; stopping joins its thread. Threading: started and stopped on the
// UI thread; the descriptors are read and written on the handler's own thread.
#ifndef ENGINE_CONTENT_DEVTOOLS_PIPE_HANDLER_H_
#define ENGINE_CONTENT_DEVTOOLS_PIPE_HANDLER_H_

#include <memory>
#include <string>

#include "engine/base/callback.h"
#include "engine/base/thread.h"
#include "engine/base/weak_ptr.h"

namespace content {

class DevToolsBrowserTarget;
class DevToolsManagerDelegate;

inline constexpr int kDevToolsPipeReadFd = 3;
inline constexpr int kDevToolsPipeWriteFd = 4;

class DevToolsPipeHandler {
 public:
  // Null (logged) when the process did not inherit the two descriptors. `on_close` runs once, on
  // the handler's thread, when the client's end closes or breaks the protocol (a message over
  // the largest one taken). `delegate` outlives the handler.
  static std::unique_ptr<DevToolsPipeHandler> Start(DevToolsManagerDelegate* delegate,
                                                    base::OnceClosure on_close);

  DevToolsPipeHandler(const DevToolsPipeHandler&) = delete;
  DevToolsPipeHandler& operator=(const DevToolsPipeHandler&) = delete;
  ~DevToolsPipeHandler();

 private:
  class PipeIo;

  DevToolsPipeHandler(DevToolsManagerDelegate* delegate, base::OnceClosure on_close);
  // A message of the client, on the UI thread.
  void OnMessage(std::string message);
  // Ours, from the UI thread.
  void Send(std::string message);

  base::Thread thread_{"DevToolsPipe"};
  // Lives on the handler's thread.
  PipeIo* io_ = nullptr;
  std::unique_ptr<DevToolsBrowserTarget> target_;
  base::WeakPtrFactory<DevToolsPipeHandler> weak_factory_{this};
};

}  // namespace content

#endif  // ENGINE_CONTENT_DEVTOOLS_PIPE_HANDLER_H_
