// Which child processes run confined (sandbox_interface_info.h): renderers, unless their command
// line carries the engine's sandbox-off switch (the main process adds it for renderers whose
// pages carry the embedder's script runtime, and passes it on when it was started with it). The
// main process, the GPU model and the crash handler are not confined.
//
// Threading: any thread; pure.
#ifndef ENGINE_CONTENT_SANDBOX_TYPE_H_
#define ENGINE_CONTENT_SANDBOX_TYPE_H_

#include <string_view>

#include "engine/base/command_line.h"

namespace content {

// Whether the child process of `command_line` (its type read from the process-type switch)
// enters the sandbox after its start-up.
bool ChildProcessIsSandboxed(const base::CommandLine& command_line);

}  // namespace content

#endif  // ENGINE_CONTENT_SANDBOX_TYPE_H_
