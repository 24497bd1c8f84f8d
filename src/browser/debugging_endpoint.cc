/*
 * Opens the engine's debugging protocol to a client, either through a server on a loopback socket
 * or through a pipe handler held until StopDebuggingPipe. Both ways use the same
 * DevToolsManagerHooks object, which supplies the discovery page and looks at commands before the
 * engine handles them. Browser.close becomes a quit task on the UI thread, and other messages go
 * on unchanged.
 */
#include "src/browser/debugging_endpoint.h"

#include <optional>
#include <utility>

#include "engine/base/command_line.h"
#include "engine/base/file_path.h"
#include "engine/base/json_reader.h"
#include "engine/base/location.h"
#include "engine/base/path_service.h"
#include "engine/base/string_number_conversions.h"
#include "engine/base/values.h"
#include "engine/content/browser_thread.h"
#include "engine/content/devtools_pipe_handler.h"
#include "src/browser/browser_startup_stages.h"
#include "src/browser/lifecycle_controller.h"
#include "src/startup/runtime_path_provider.h"

namespace brindlex {
namespace {

constexpr int kListenBacklog = 10;

// Made on first use and never deleted, so the pointer given to the engine stays valid until the
// process ends.
DevToolsManagerHooks* Hooks() {
  static auto* hooks = new DevToolsManagerHooks;
  return hooks;
}

// Hands out the slot itself, so callers can fill or reset it. The slot is never freed, so exit
// runs no destructor for a pipe still open.
std::unique_ptr<content::DevToolsPipeHandler>& DebuggingPipe() {
  static auto* pipe = new std::unique_ptr<content::DevToolsPipeHandler>;
  return *pipe;
}

// The page at "/": it lists the targets the endpoint has.
constexpr char kDiscoveryPage[] = R"(<!doctype html>
<meta charset="utf-8">
<title>Inspectable pages</title>
<h1>Inspectable pages</h1>
<ul id="targets"></ul>
<script>
fetch('/json/list').then((response) => response.json()).then((targets) => {
  const list = document.getElementById('targets');
  for (const target of targets) {
    const item = document.createElement('li');
    item.textContent = `${target.title} (${target.url}): ${target.webSocketDebuggerUrl}`;
    list.appendChild(item);
  }
});
</script>
)";

}  // namespace

uint16_t DebuggingPortFromSwitch(std::string_view value) {
  int port = 0;
  // Parsing into an int lets 70000 be seen as out of range; narrowed first, it would wrap to 4464.
  if (!base::StringToInt(value, &port) || port < 0 || port > 65534)
    return 0;
  return static_cast<uint16_t>(port);
}

void StartDebuggingEndpoint() {
  base::FilePath output_dir;
  base::PathService::Get(kPathKeySessionData, &output_dir);
  const uint16_t port = DebuggingPortFromSwitch(
      base::CommandLine::ForCurrentProcess()->GetSwitchValueASCII(kRemoteDebuggingPortSwitch));
  content::StartRemoteDebuggingServer(
      std::make_unique<LoopbackSocketFactory>(kDebuggingEndpointAddress, port), output_dir,
      base::FilePath(), Hooks());
}

bool StartDebuggingPipe(base::OnceClosure on_close) {
  DebuggingPipe() = content::DevToolsPipeHandler::Start(Hooks(), std::move(on_close));
  return DebuggingPipe() != nullptr;
}

void StopDebuggingPipe() {
  // Does nothing when no pipe was started.
  DebuggingPipe().reset();
}

std::unique_ptr<net::TcpServerSocket> LoopbackSocketFactory::CreateForHttpServer() {
  auto socket = std::make_unique<net::TcpServerSocket>();
  // On failure the socket is destroyed here and the server gets null.
  if (!socket->Listen(address_, port_, kListenBacklog))
    return nullptr;
  return socket;
}

void DevToolsManagerHooks::HandleCommand(std::string_view message, NotHandledCallback not_handled) {
  std::optional<base::Value::Dict> command = base::JSONReader::ReadDict(message);
  // Text that is no JSON dictionary, or has no string "method", leaves this null and goes on to
  // the engine.
  const std::string* method = command ? command->FindString("method") : nullptr;
  if (method && *method == kBrowserCloseMethod) {
    content::BrowserThread::GetTaskRunnerForThread(content::BrowserThread::UI)
        ->PostTask(FROM_HERE, base::BindOnce([] {
                     // Looked up when the task runs, because the controller may be gone by then.
                     if (LifecycleController* lifecycle = LifecycleControllerGet())
                       lifecycle->LifecycleQuit();
                   }));
    return;
  }
  std::move(not_handled).Run(std::string(message));
}

std::string DevToolsManagerHooks::GetDiscoveryPageHTML() {
  // The page inserts titles and URLs through textContent, so markup in them shows as plain text.
  return kDiscoveryPage;
}

}  // namespace brindlex
