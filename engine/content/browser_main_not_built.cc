#include "engine/content/browser_main.h"

#include <cstdio>

namespace content {

namespace {
// The exit code of a road that this build does not have yet (the runtime's own value).
constexpr int kExitCodeBrowserMainNotBuilt = 70;
}  // namespace

// The browser main loop is not part of this build yet: say so and end with the runtime's
// "not built" code, so that callers and tests see a clear failure instead of a silent success.
int BrowserMain(MainFunctionParams /*params*/) {
  std::fputs("brindlex: the browser main loop is not built yet\n", stderr);
  return kExitCodeBrowserMainNotBuilt;
}

}  // namespace content
