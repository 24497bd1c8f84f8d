// MainFunctionParams: what the content main runner hands to the main function of a process type
// (the browser main, a child main, or the embedder's own main for a type it runs itself).
//
// Threading: built and read on the primary thread. Owns nothing: the command line belongs to the
// process (base::CommandLine::ForCurrentProcess()) and outlives every main function.
#ifndef ENGINE_CONTENT_MAIN_FUNCTION_PARAMS_H_
#define ENGINE_CONTENT_MAIN_FUNCTION_PARAMS_H_

#include "engine/base/command_line.h"

namespace content {

struct MainFunctionParams {
  explicit MainFunctionParams(const base::CommandLine& command_line)
      : command_line(&command_line) {}

  const base::CommandLine* command_line;
};

}  // namespace content

#endif  // ENGINE_CONTENT_MAIN_FUNCTION_PARAMS_H_
