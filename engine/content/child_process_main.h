// The engine's main functions of its child process types, which the content main runner runs
// when the start-up delegate leaves the type to the engine (content_main_runner.h).
//
// The renderer main is the engine's renderer (engine/renderer/renderer_entry.cc), the utility main
// runs one service of the utility client (utility_entry.cc). The others are not part of this build
// yet (the gpu main runs the gpu client's start hook first): each writes
// "brindlex: the <type> main is not built yet" to standard error (and the log) and answers
// kExitCodeChildMainNotBuilt.
//
// Threading: primary thread, once per process; each returns the process's exit code.
#ifndef ENGINE_CONTENT_CHILD_PROCESS_MAIN_H_
#define ENGINE_CONTENT_CHILD_PROCESS_MAIN_H_

#include <string_view>

#include "engine/content/main_function_params.h"
#include "engine/content/result_codes.h"

namespace content {

// How the line of a child main that is not built ends.
inline constexpr std::string_view kChildMainNotBuiltEnd = " main is not built yet";

int PluginMain(MainFunctionParams params);
int UtilityMain(MainFunctionParams params);
int RendererMain(MainFunctionParams params);
int GpuMain(MainFunctionParams params);

}  // namespace content

#endif  // ENGINE_CONTENT_CHILD_PROCESS_MAIN_H_
