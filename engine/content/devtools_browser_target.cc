/*
 * Answers one client's commands to the browser target and carries the traffic of the pages it has
 * attached. A command with a session id goes to that session's page; any other goes to the
 * delegate, if there is one, and from there may come back to HandleCommand. Answers, errors,
 * events and the pages' messages all leave through the one send callback. Sessions live in a map
 * by id and are removed at once when the client detaches, but in a later task when the page
 * closes, because the session is then still running.
 */
#include "engine/content/devtools_browser_target.h"

#include <v8.h>

#include <utility>

#include "engine/base/json_reader.h"
#include "engine/base/json_writer.h"
#include "engine/base/location.h"
#include "engine/base/logging.h"
#include "engine/base/task_runner.h"
#include "engine/content/browser_thread.h"
#include "engine/content/content_browser_client.h"
#include "engine/content/content_client.h"
#include "engine/content/devtools_agent_host.h"
#include "engine/content/devtools_http_handler.h"

namespace content {
namespace {

std::string CompactJson(base::Value::Dict dict) {
  std::string json;
  base::JSONWriter::Write(base::Value(std::move(dict)), &json);
  return json;
}

}  // namespace

// A page attached to the browser target.
class DevToolsBrowserTarget::Session : public DevToolsAgentHostClient {
 public:
  // The host must not be null. Attaching happens during construction, before the session is in the
  // owner's map.
  Session(DevToolsBrowserTarget* owner, std::string id, std::shared_ptr<DevToolsAgentHost> host)
      : owner_(owner), id_(std::move(id)), host_(std::move(host)) {
    host_->AttachClient(this);
  }
  ~Session() override {
    // The host is null once it has closed; it is then not asked to detach a client.
    if (host_)
      host_->DetachClient(this);
  }
  const std::shared_ptr<DevToolsAgentHost>& host() const { return host_; }
  void Dispatch(const std::string& text) {
    if (host_)
      host_->DispatchProtocolMessage(this, text);
  }

  // DevToolsAgentHostClient:
  void DispatchProtocolMessage(DevToolsAgentHost* host, std::string_view message) override {
    // The session's id goes into the page's message, before its closing brace.
    if (message.size() < 2 || message.back() != '}')
      return;
    // The id is spliced in as text, without parsing the message again: {"id":1} becomes
    // {"id":1,"sessionId":"S"}. For {} just the opening brace is left, one character, so no comma
    // is added. The id is not escaped and must hold no quotes or backslashes.
    std::string text(message.substr(0, message.size() - 1));
    text += (text.size() > 1 ? "," : "") + std::string("\"sessionId\":\"") + id_ + "\"}";
    owner_->send_.Run(std::move(text));
  }
  void AgentHostClosed(DevToolsAgentHost* host) override {
    // The id is read before the reset, which may drop the last reference to the host. After the
    // reset, commands for this session are dropped until the owner erases it.
    const std::string target_id = host->GetId();
    host_.reset();
    owner_->Detached(id_, target_id);
  }

 private:
  // A raw pointer is enough, since the owner's map holds the session.
  DevToolsBrowserTarget* const owner_;
  const std::string id_;
  std::shared_ptr<DevToolsAgentHost> host_;
};

DevToolsBrowserTarget::DevToolsBrowserTarget(DevToolsManagerDelegate* delegate, SendCallback send)
    : delegate_(delegate), send_(std::move(send)) {}

// Defined here because the map's unique_ptrs need the complete Session. Members go in reverse
// order: the weak pointers first, then the sessions, which detach from their hosts while send_
// still exists.
DevToolsBrowserTarget::~DevToolsBrowserTarget() = default;

// static
base::Value::Dict DevToolsBrowserTarget::VersionInfo() {
  // Without a client or browser the product and user agent are empty strings, but the keys are
  // still set; the server's /json/version relies on that.
  ContentBrowserClient* browser = GetContentClient() ? GetContentClient()->browser() : nullptr;
  base::Value::Dict version;
  version.Set("protocolVersion", "1.3");
  version.Set("product", browser ? browser->GetProduct() : std::string());
  version.Set("userAgent", browser ? browser->GetUserAgent() : std::string());
  version.Set("jsVersion", v8::V8::GetVersion());
  return version;
}

void DevToolsBrowserTarget::DispatchProtocolMessage(std::string text) {
  // Text that does not parse is not refused here: it has no session id, so it takes the path of
  // the target's own commands, where HandleCommand reports the error.
  std::optional<base::Value::Dict> command = base::JSONReader::ReadDict(text);
  const std::string* session_id = command ? command->FindString("sessionId") : nullptr;
  if (session_id) {
    const auto it = sessions_.find(*session_id);
    if (it == sessions_.end()) {
      Fail(command->FindInt("id"), -32001, "Session with given id not found.");
      return;
    }
    // session_id points into the command and dangles after this, which is why the session was
    // looked up first. The page receives the command written anew from the parsed value, not the
    // client's original text.
    command->Remove("sessionId");
    it->second->Dispatch(CompactJson(std::move(*command)));
    return;
  }
  if (!delegate_) {
    HandleCommand(std::move(text));
    return;
  }
  // The weak pointer lets the delegate run the callback later: if the target has gone by then, the
  // command is dropped.
  delegate_->HandleCommand(
      text, base::BindOnce(&DevToolsBrowserTarget::HandleCommand, weak_factory_.GetWeakPtr()));
}

void DevToolsBrowserTarget::Answer(int id, base::Value::Dict result) {
  send_.Run(DevToolsResultMessage(id, std::move(result)));
}

void DevToolsBrowserTarget::Fail(std::optional<int> id, int code, std::string_view message) {
  send_.Run(DevToolsErrorMessage(id, code, message));
}

void DevToolsBrowserTarget::Event(const std::string& method, base::Value::Dict params) {
  send_.Run(DevToolsEventMessage(method, std::move(params)));
}

void DevToolsBrowserTarget::Detached(const std::string& session_id, const std::string& target_id) {
  base::Value::Dict params;
  params.Set("sessionId", session_id);
  params.Set("targetId", target_id);
  // The client hears at once, while the map entry stays until the task below. Erasing by id does
  // nothing if the client has detached the session in the meantime.
  Event("Target.detachedFromTarget", std::move(params));
  // Not now: the session is inside its own call.
  BrowserThread::GetTaskRunnerForThread(BrowserThread::UI)
      ->PostTask(FROM_HERE,
                 base::BindOnce([](DevToolsBrowserTarget* self,
                                   std::string session_id) { self->sessions_.erase(session_id); },
                                weak_factory_.GetWeakPtr(), session_id));
}

// Checks come in the order JSON object, id, method, so errors before the id is known carry none.
void DevToolsBrowserTarget::HandleCommand(std::string text) {
  base::JSONReader::Result parsed = base::JSONReader::ReadAndReturnValueWithError(text);
  if (!parsed.value || !parsed.value->is_dict()) {
    Fail(std::nullopt, -32700, "Message must be a valid JSON");
    return;
  }
  const base::Value::Dict& command = parsed.value->GetDict();
  const std::optional<int> id = command.FindInt("id");
  const std::string* method = command.FindString("method");
  if (!id) {
    Fail(std::nullopt, -32600, "Message must have integer 'id' property");
    return;
  }
  if (!method) {
    Fail(id, -32600, "Message must have string 'method' property");
    return;
  }
  static const base::Value::Dict kNoParams;
  const base::Value::Dict* params_pointer = command.FindDict("params");
  const base::Value::Dict& params = params_pointer ? *params_pointer : kNoParams;
  if (*method == "Browser.getVersion") {
    Answer(*id, VersionInfo());
    return;
  }
  if (*method == "Target.getTargets") {
    base::Value::List infos;
    for (const auto& host : DevToolsAgentHost::GetAll())
      infos.Append(host->TargetInfo());
    base::Value::Dict result;
    result.Set("targetInfos", std::move(infos));
    Answer(*id, std::move(result));
    return;
  }
  // Just acknowledged: no state changes here and no events follow.
  if (*method == "Target.setDiscoverTargets" || *method == "Target.setAutoAttach") {
    Answer(*id, base::Value::Dict());
    return;
  }
  const std::string* target_id = params.FindString("targetId");
  // Both commands need a live target, so a missing targetId and an unknown one fail alike.
  if (*method == "Target.getTargetInfo" || *method == "Target.attachToTarget") {
    std::shared_ptr<DevToolsAgentHost> host =
        target_id ? DevToolsAgentHost::GetForId(*target_id) : nullptr;
    if (!host) {
      Fail(id, -32602, "No target with given id found");
      return;
    }
    base::Value::Dict result;
    if (*method == "Target.getTargetInfo") {
      result.Set("targetInfo", host->TargetInfo());
      Answer(*id, std::move(result));
      return;
    }
    // A missing flatten counts as true; just an explicit false is refused.
    if (!params.FindBool("flatten").value_or(true)) {
      Fail(id, -32602, "Only flat sessions are supported");
      return;
    }
    const std::string session_id = NewDevToolsId();
    // Each attach makes a new session with its own id, even for a page that is already attached.
    // The event goes out before the answer, and both carry the same session id.
    sessions_[session_id] = std::make_unique<Session>(this, session_id, host);
    base::Value::Dict attached;
    attached.Set("sessionId", session_id);
    attached.Set("targetInfo", host->TargetInfo());
    attached.Set("waitingForDebugger", false);
    Event("Target.attachedToTarget", std::move(attached));
    result.Set("sessionId", session_id);
    Answer(*id, std::move(result));
    return;
  }
  if (*method == "Target.detachFromTarget") {
    const std::string* session_id = params.FindString("sessionId");
    const auto it = session_id ? sessions_.find(*session_id) : sessions_.end();
    if (it == sessions_.end()) {
      Fail(id, -32602, "No session with given id");
      return;
    }
    // The target's id is copied before the erase, which destroys the session and detaches it from
    // the page. It is empty when the page has closed and its removal task has not run yet.
    const std::string detached_target = it->second->host() ? it->second->host()->GetId() : "";
    const std::string detached_session = *session_id;
    sessions_.erase(it);
    Answer(*id, base::Value::Dict());
    base::Value::Dict event;
    event.Set("sessionId", detached_session);
    event.Set("targetId", detached_target);
    Event("Target.detachedFromTarget", std::move(event));
    return;
  }
  Fail(id, -32601, "'" + *method + "' wasn't found");
}

}  // namespace content
