// BrowserMain: the main function of the main (browser) process, which the content main runner
// calls once start-up has reached it. It asks the installed browser client for its main parts
// (ContentBrowserClient::CreateBrowserMainParts), runs the browser main loop with them
// (browser_main_loop.h) and answers the loop's result code.
//
// Without a browser client, or when the client gives no parts, there is nothing to run: the
// browser main writes one of the lines below to standard error (and the log) and answers
// kExitCodeNoBrowserMainParts.
//
// Threading: primary thread, once per process; returns after every browser thread has stopped.
#ifndef ENGINE_CONTENT_BROWSER_MAIN_H_
#define ENGINE_CONTENT_BROWSER_MAIN_H_

#include <string_view>

#include "engine/content/main_function_params.h"
#include "engine/content/result_codes.h"

namespace content {

inline constexpr std::string_view kNoBrowserClientMessage =
    "brindlex: the browser main has no browser client to ask for its main parts";
inline constexpr std::string_view kNoBrowserMainPartsMessage =
    "brindlex: the browser client gave the browser main no main parts";

int BrowserMain(MainFunctionParams params);

}  // namespace content

#endif  // ENGINE_CONTENT_BROWSER_MAIN_H_
