// BrowserMain: the main function of the main (browser) process, which the content main runner
// calls once start-up has reached it. It runs the browser main loop with its start-up stages and
// answers the process's exit code.
//
// Threading: primary thread, once per process; returns after every browser thread has stopped.
#ifndef ENGINE_CONTENT_BROWSER_MAIN_H_
#define ENGINE_CONTENT_BROWSER_MAIN_H_

#include "engine/content/main_function_params.h"

namespace content {

int BrowserMain(MainFunctionParams params);

}  // namespace content

#endif  // ENGINE_CONTENT_BROWSER_MAIN_H_
