/*
 * Gets the main loop's parts from the embedder's browser client and passes their ownership to the
 * loop, whose result becomes the exit code. When the client or the parts are missing, no loop
 * runs: the reason goes to the log and standard error, and both cases give the same exit code.
 */
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "engine/base/logging.h"
#include "engine/content/browser_main.h"
#include "engine/content/browser_main_loop.h"
#include "engine/content/content_browser_client.h"
#include "engine/content/content_client.h"

namespace content {

namespace {

int RefuseToRun(std::string_view message) {
  LOG(ERROR) << message;
  // A string_view need not end in a null character, so %s gets a string copy that does.
  std::fprintf(stderr, "%s\n", std::string(message).c_str());
  return kExitCodeNoBrowserMainParts;
}

}  // namespace

int BrowserMain(MainFunctionParams params) {
  ContentClient* content_client = GetContentClient();
  ContentBrowserClient* browser_client = content_client ? content_client->browser() : nullptr;
  if (!browser_client)
    return RefuseToRun(kNoBrowserClientMessage);
  std::unique_ptr<BrowserMainParts> parts = browser_client->CreateBrowserMainParts();
  if (!parts)
    return RefuseToRun(kNoBrowserMainPartsMessage);
  return RunBrowserMainLoop(params, std::move(parts));
}

}  // namespace content
