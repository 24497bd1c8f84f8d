/*
 * Serves the DevTools protocol for one page, splitting each client's commands between two
 * answerers. Session::Dispatch parses a command and hands it either to HandleHostCommand, which
 * answers from the page model, or to the renderer under a fresh id; the renderer's reply returns
 * through Session::DispatchProtocolMessage, which puts the client's id back. Page observer
 * callbacks become events that Broadcast gives to the sessions with that domain enabled. They also
 * drive the connection: a new main frame reconnects the sessions and replays their enables, a
 * crash disconnects them, and the page's destruction ends them. The sessions_ map ties this
 * together, one entry per attached client.
 */
#include "engine/content/devtools_agent_host.h"

#include <openssl/rand.h>
#include <v8.h>

#include <algorithm>
#include <charconv>
#include <set>
#include <utility>

#include "engine/base/json_reader.h"
#include "engine/base/json_writer.h"
#include "engine/base/logging.h"
#include "engine/base/string_number_conversions.h"
#include "engine/base/time.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/content/content_browser_client.h"
#include "engine/content/content_client.h"
#include "engine/content/devtools_agent_interfaces.h"
#include "engine/content/frame_host.h"
#include "engine/content/frame_tree_node.h"
#include "engine/content/navigation_controller.h"
#include "engine/content/navigation_handle.h"
#include "engine/content/page_contents.h"
#include "engine/content/user_agent.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/remote.h"
#include "engine/net/net_errors.h"

namespace content {
namespace {

// The protocol's error codes (JSON-RPC's, and the server's own range).
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kServerError = -32000;
constexpr int kSessionNotFound = -32001;

// Sent both for a command that was in flight when its renderer went and for one that arrives while
// no renderer is connected.
constexpr char kTargetGoneMessage[] = "Inspected target navigated or closed";

// The domains the page model answers; every other goes to the renderer.
const std::set<std::string_view>& HostDomains() {
  // The views point at string literals, so they stay valid for the set's whole life. A domain
  // added here no longer reaches the renderer: whatever HandleHostCommand doesn't know in it is
  // answered with kMethodNotFound.
  static const std::set<std::string_view> domains = {"Page", "Network", "Target", "Emulation",
                                                     "Browser"};
  return domains;
}

std::string_view DomainOf(std::string_view method) {
  // Without a dot, find gives npos and the whole method is the domain: "Page.reload" gives "Page",
  // and so does plain "Page". The view borrows from `method` and must not outlive it.
  return method.substr(0, method.find('.'));
}

std::string WriteJson(base::Value::Dict dict) {
  std::string json;
  base::JSONWriter::Write(base::Value(std::move(dict)), &json);
  return json;
}

// The id an answer of the renderer starts with ({"id":N,...}); nullopt for an event.
std::optional<int> LeadingId(std::string_view message, size_t* rest) {
  static constexpr std::string_view kPrefix = "{\"id\":";
  // The match is exact, byte for byte: the id has to be the first key and no space may stand
  // before or after the colon. Otherwise the message counts as an event.
  if (message.substr(0, kPrefix.size()) != kPrefix)
    return std::nullopt;
  const char* begin = message.data() + kPrefix.size();
  const char* end = message.data() + message.size();
  int id = 0;
  // from_chars skips no blanks and reports a number too large for int as an error, which also
  // gives nullopt. For {"id":17,"result":{}} the prefix takes 6 characters and the digits 2, so
  // `rest` becomes 8, the index of the comma.
  const auto [next, error] = std::from_chars(begin, end, id);
  if (error != std::errc() || next == begin)
    return std::nullopt;
  *rest = static_cast<size_t>(next - message.data());
  return id;
}

// What keeps a page's host while the page lives.
class PageHostLink : public base::SupportsUserData::Data {
 public:
  static const void* Key() {
    // Only the address of this static matters: it is the key that GetOrCreateFor stores and looks
    // up the link under.
    static const char kKey = 0;
    return &kKey;
  }
  explicit PageHostLink(std::shared_ptr<DevToolsAgentHost> host) : host(std::move(host)) {}
  std::shared_ptr<DevToolsAgentHost> host;
};

// The navigation's id in decimal serves as both requestId and loaderId, so a client can match the
// Network events, Page.frameNavigated and the answer to Page.navigate that belong to one
// navigation.
std::string LoaderId(int64_t navigation_id) {
  return std::to_string(navigation_id);
}

base::Value::Dict FrameDescription(FrameTreeNode* node, const std::string& loader_id) {
  FrameHost* host = node->current_frame_host();
  base::Value::Dict frame;
  frame.Set("id", DevToolsFrameId(node->frame_tree_node_id()));
  if (FrameTreeNode* parent = node->parent())
    frame.Set("parentId", DevToolsFrameId(parent->frame_tree_node_id()));
  frame.Set("loaderId", loader_id);
  // A frame without a host, or without a valid committed URL, is described as about:blank; without
  // a host its origin is the text "null".
  const url::Url url = host ? host->GetLastCommittedURL() : url::Url();
  frame.Set("url", url.is_valid() ? url.href() : std::string("about:blank"));
  frame.Set("securityOrigin", host ? host->GetLastCommittedOrigin().Serialize() : "null");
  frame.Set("mimeType", node->page_contents()->GetContentsMimeType().empty()
                            ? std::string("text/html")
                            : node->page_contents()->GetContentsMimeType());
  return frame;
}

// Recurses over the children, depth first. A leaf has no childFrames key at all instead of an
// empty list, and loaderId stays empty here because no navigation is at hand.
base::Value::Dict FrameTree(FrameTreeNode* node) {
  base::Value::Dict tree;
  tree.Set("frame", FrameDescription(node, std::string()));
  if (!node->children().empty()) {
    base::Value::List children;
    for (const auto& child : node->children())
      children.Append(FrameTree(child.get()));
    tree.Set("childFrames", std::move(children));
  }
  return tree;
}

}  // namespace

// With no id the key is left out, not written as null: a parse error gives an object that holds
// just "error" with its code and message.
std::string DevToolsErrorMessage(std::optional<int> id, int code, std::string_view message) {
  base::Value::Dict error;
  error.Set("code", code);
  error.Set("message", message);
  base::Value::Dict reply;
  if (id)
    reply.Set("id", *id);
  reply.Set("error", std::move(error));
  return WriteJson(std::move(reply));
}

std::string DevToolsResultMessage(int id, base::Value::Dict result) {
  base::Value::Dict reply;
  reply.Set("id", id);
  reply.Set("result", std::move(result));
  return WriteJson(std::move(reply));
}

std::string DevToolsEventMessage(const std::string& method, base::Value::Dict params) {
  base::Value::Dict event;
  event.Set("method", method);
  event.Set("params", std::move(params));
  return WriteJson(std::move(event));
}

std::string NewDevToolsId() {
  unsigned char bytes[16];
  // RAND_bytes returns 1 on success. Any other result stops the process, since the buffer would
  // otherwise be used without random content. The 16 bytes become 32 hexadecimal digits.
  CHECK_EQ(RAND_bytes(bytes, sizeof(bytes)), 1);
  return base::HexEncode(bytes, sizeof(bytes));
}

// One client's session: its commands, its connection to the renderer and the events it enabled.
class DevToolsAgentHost::Session : public DevToolsSessionHost {
 public:
  Session(DevToolsAgentHost* host, DevToolsAgentHostClient* client)
      : host_(host), client_(client) {}

  DevToolsAgentHostClient* client() const { return client_; }
  bool IsEnabled(std::string_view domain) const {
    return enabled_host_domains_.count(std::string(domain)) > 0;
  }

  // The client runs inside this call and may send another command before it returns. The methods
  // below therefore take what they send out of the session's containers first and send it
  // afterwards.
  void SendToClient(std::string_view message) { client_->DispatchProtocolMessage(host_, message); }

  // Connects to the renderer agent of `frame` (the page's main frame), again when it changed.
  void Connect(FrameHost* frame) {
    // A repeated call for the same frame does nothing, so several observer callbacks may report
    // one change. After a crash Disconnect has cleared connected_, which lets a frame with the
    // same global id connect again.
    if (!frame || (connected_ && connected_frame_ == frame->GetGlobalId()))
      return;
    // Must come before the pipes are replaced: the old renderer's answers can no longer arrive, so
    // its commands are answered with errors here. An enable still in flight is not remembered for
    // the replay below, because only a successful answer records it.
    FailCommandsInFlight();
    renderer_.reset();
    receiver_.reset();
    agent_.reset();
    // Set before the enables are replayed, since SendToRenderer drops a command while connected_
    // is false.
    connected_ = true;
    connected_frame_ = frame->GetGlobalId();
    frame->GetRemoteAssociatedInterfaces()->GetInterface(&agent_);
    ipc::PendingReceiver<DevToolsSession> session = renderer_.BindNewPipeAndPassReceiver();
    ipc::PendingRemote<DevToolsSessionHost> session_host = receiver_.BindNewPipeAndPassRemote();
    // Each side gets one end of two pipes: commands go out through renderer_, and answers and
    // events come back to this object through receiver_.
    agent_->AttachSession(std::move(session), std::move(session_host));
    // The renderer's inspector starts afresh: what the client enabled is enabled again.
    for (const std::string& command : enabled_renderer_commands_)
      SendToRenderer(command, std::nullopt);
  }

  // The renderer went: the commands it had are answered, and the next frame host connects.
  void Disconnect() {
    // The enabled commands are kept, unlike those in flight, so that the next Connect can send
    // them again.
    FailCommandsInFlight();
    renderer_.reset();
    receiver_.reset();
    agent_.reset();
    connected_ = false;
  }

  // One command of the client.
  void Dispatch(std::string_view message) {
    base::JSONReader::Result parsed =
        base::JSONReader::ReadAndReturnValueWithError(message, base::JSON_PARSE_RFC, 200);
    // Valid JSON that is not an object, such as [1], gets the same error as broken text. Neither
    // has an id to answer to, so the error goes out without one.
    if (!parsed.value || !parsed.value->is_dict()) {
      SendToClient(DevToolsErrorMessage(std::nullopt, kParseError, "Message must be a valid JSON"));
      return;
    }
    base::Value::Dict& command = parsed.value->GetDict();
    const std::optional<int> id = command.FindInt("id");
    // From here on the id is known, and each later error carries it so the client can match it to
    // its command.
    if (!id) {
      SendToClient(DevToolsErrorMessage(std::nullopt, kInvalidRequest,
                                        "Message must have integer 'id' property"));
      return;
    }
    const std::string* method = command.FindString("method");
    if (!method) {
      SendToClient(
          DevToolsErrorMessage(id, kInvalidRequest, "Message must have string 'method' property"));
      return;
    }
    // A client has just this one session and no nested ones, so a command addressed to a session
    // id is refused whatever the id is.
    if (command.contains("sessionId")) {
      SendToClient(DevToolsErrorMessage(id, kSessionNotFound, "Session with given id not found."));
      return;
    }
    const base::Value* params_value = command.Find("params");
    // Missing params are fine and read as an empty object; params of another type, such as a list,
    // are refused.
    if (params_value && !params_value->is_dict()) {
      SendToClient(DevToolsErrorMessage(id, kInvalidParams, "Invalid parameters"));
      return;
    }
    static const base::Value::Dict kNoParams;
    const base::Value::Dict& params = params_value ? params_value->GetDict() : kNoParams;
    // For "Page.reload" the domain "Page" is in the set and the command is answered here;
    // "Runtime.evaluate" goes on to the renderer, which judges the method itself.
    if (HostDomains().count(DomainOf(*method))) {
      host_->HandleHostCommand(this, *id, *method, params);
      return;
    }
    ForwardToRenderer(*id, *method, std::move(command));
  }

  // A Page.navigate that waits for its navigation's end.
  void AddPendingNavigate(int id) { pending_navigates_.push_back(id); }
  void AnswerNavigates(const std::string& frame_id,
                       const std::string& loader_id,
                       const std::string& error_text) {
    // The list is emptied before the first answer goes out, so a Page.navigate sent from inside
    // that answer waits for a later navigation. All the ids waiting now get the same frame, loader
    // and error.
    for (int id : std::exchange(pending_navigates_, {})) {
      base::Value::Dict result;
      result.Set("frameId", frame_id);
      result.Set("loaderId", loader_id);
      // errorText appears only for a failed navigation; its absence tells the client that there
      // was no network error.
      if (!error_text.empty())
        result.Set("errorText", error_text);
      SendToClient(DevToolsResultMessage(id, std::move(result)));
    }
  }
  void SetEnabled(const std::string& domain, bool enabled) {
    if (enabled)
      enabled_host_domains_.insert(domain);
    else
      enabled_host_domains_.erase(domain);
  }

  // DevToolsSessionHost (the renderer's answers and events):
  void DispatchProtocolMessage(const std::string& message) override {
    size_t rest = 0;
    const std::optional<int> renderer_id = LeadingId(message, &rest);
    if (!renderer_id) {
      // An event carries no id to translate, so it passes through unchanged.
      SendToClient(message);
      return;
    }
    // The record is taken out before anything is sent, so an id is answered once. An answer whose
    // id has no record is dropped.
    const auto it = in_flight_.find(*renderer_id);
    if (it == in_flight_.end())
      return;
    InFlight command = std::move(it->second);
    in_flight_.erase(it);
    // An error counts only as the key right after the id: with `rest` at the comma, "error" must
    // start at rest + 1. The same text deeper inside a result, for example in a string a script
    // returned, doesn't match.
    const bool failed = message.find("\"error\":", rest) == rest + 1;
    if (!command.client_id) {
      return;  // the host's own command: an enable sent again
    }
    if (!failed && command.enables)
      enabled_renderer_commands_.push_back(std::move(command.text));
    // After a successful disable, the stored enables of that domain are removed, or the next
    // renderer would get them again. The quotes around the name keep the match to the whole method
    // name.
    if (!failed && command.disables) {
      std::erase_if(enabled_renderer_commands_, [&](const std::string& text) {
        return text.find("\"" + command.domain + ".enable\"") != std::string::npos;
      });
    }
    // Only the id is swapped and the rest is copied as it came. If client command 4 went out as
    // 17, {"id":17,"result":{}} becomes {"id":4,"result":{}}.
    SendToClient("{\"id\":" + std::to_string(*command.client_id) + message.substr(rest));
  }

 private:
  // What is remembered of a command until its answer comes. An empty client_id marks a command the
  // host sent itself, whose answer or failure no client hears of.
  struct InFlight {
    std::optional<int> client_id;
    std::string domain;
    bool enables = false;
    bool disables = false;
    // The command as sent (with its id left to the sender), for enables.
    std::string text;
  };

  void ForwardToRenderer(int client_id, const std::string& method, base::Value::Dict command) {
    const std::string_view domain = DomainOf(method);
    // `method` refers to a string inside `command`, so everything needed from it is copied before
    // the command is changed and written out.
    InFlight in_flight;
    in_flight.client_id = client_id;
    in_flight.domain = std::string(domain);
    in_flight.enables = method == std::string(domain) + ".enable";
    in_flight.disables = method == std::string(domain) + ".disable";
    // The stored text has no id because a replay after a reconnect is sent under a new one.
    command.Remove("id");
    in_flight.text = WriteJson(std::move(command));
    // A separate copy, because in_flight is moved away in the call that also reads the text.
    const std::string text = in_flight.text;
    SendToRenderer(text, std::move(in_flight));
  }

  // `text` is a command without its id; the host gives it one.
  void SendToRenderer(const std::string& text, std::optional<InFlight> in_flight) {
    if (!connected_) {
      if (in_flight && in_flight->client_id)
        SendToClient(DevToolsErrorMessage(in_flight->client_id, kServerError, kTargetGoneMessage));
      return;
    }
    // The counter runs on across reconnects, so an id is not used for a second command within the
    // session.
    const int id = ++last_renderer_id_;
    InFlight record = in_flight ? std::move(*in_flight) : InFlight{};
    if (!in_flight)
      record.text = text;
    // Recorded before the command is sent, so that its answer finds the record.
    in_flight_[id] = std::move(record);
    // The id goes first, where the answer carries it too.
    std::string with_id = "{\"id\":" + std::to_string(id);
    // Joins the id to the text without parsing it again. With id 5, {"method":"DOM.enable"}
    // becomes {"id":5,"method":"DOM.enable"}; the two-character text {} becomes {"id":5}, without
    // a stray comma.
    with_id += text.size() > 2 ? "," + text.substr(1) : std::string("}");
    renderer_->DispatchProtocolMessage(with_id);
  }

  void FailCommandsInFlight() {
    // Moved into a local first, so a command the client sends from inside its error answer can't
    // change the map being walked.
    std::map<int, InFlight> in_flight = std::move(in_flight_);
    in_flight_.clear();
    for (auto& [id, command] : in_flight) {
      if (command.client_id)
        SendToClient(DevToolsErrorMessage(command.client_id, kServerError, kTargetGoneMessage));
    }
  }

  // Neither pointer is owned. The host owns the session through sessions_, and the client has to
  // detach before it goes.
  DevToolsAgentHost* const host_;
  DevToolsAgentHostClient* const client_;
  bool connected_ = false;
  GlobalFrameId connected_frame_;
  ipc::AssociatedRemote<DevToolsAgent> agent_;
  ipc::Remote<DevToolsSession> renderer_;
  // Bound to this object's address, so a session must not move in memory; sessions_ holds it by
  // unique_ptr.
  ipc::Receiver<DevToolsSessionHost> receiver_{this};
  int last_renderer_id_ = 0;
  std::map<int, InFlight> in_flight_;
  // The renderer's domains the client enabled, as their commands went.
  std::vector<std::string> enabled_renderer_commands_;
  std::set<std::string> enabled_host_domains_;
  std::vector<int> pending_navigates_;
};

// static
std::shared_ptr<DevToolsAgentHost> DevToolsAgentHost::GetOrCreateFor(PageContents* page) {
  if (!page)
    return nullptr;
  if (auto* link = static_cast<PageHostLink*>(page->GetUserData(PageHostLink::Key())))
    return link->host;
  // Has to be a shared_ptr from the start, because shared_from_this is used later. The link in the
  // page's user data then holds one reference, and later calls return the same host.
  auto host = std::make_shared<DevToolsAgentHost>(page);
  page->SetUserData(PageHostLink::Key(), std::make_unique<PageHostLink>(host));
  return host;
}

// static
std::vector<std::shared_ptr<DevToolsAgentHost>> DevToolsAgentHost::GetAll() {
  std::vector<std::shared_ptr<DevToolsAgentHost>> hosts;
  // Asking for the list creates a host, with a new id, for each page that had none, so GetForId
  // and Target.getTargets do so too.
  for (FrameTreeNode* root : FrameTreeNode::GetAllRootNodes())
    hosts.push_back(GetOrCreateFor(root->page_contents()));
  return hosts;
}

// static
std::shared_ptr<DevToolsAgentHost> DevToolsAgentHost::GetForId(std::string_view id) {
  for (std::shared_ptr<DevToolsAgentHost>& host : GetAll()) {
    if (host->GetId() == id)
      return host;
  }
  return nullptr;
}

// static
bool DevToolsAgentHost::IsSupportedProtocolVersion(std::string_view version) {
  // Compares whole texts, so "1", "1.4" and an empty version are refused.
  return version == "1.0" || version == "1.1" || version == "1.2" || version == "1.3";
}

DevToolsAgentHost::DevToolsAgentHost(PageContents* page) : id_(NewDevToolsId()) {
  Observe(page);
}

DevToolsAgentHost::~DevToolsAgentHost() = default;

std::string DevToolsAgentHost::GetTitle() const {
  PageContents* page = GetPageContents();
  return page ? base::UTF16ToUTF8(page->GetTitle()) : std::string();
}

std::string DevToolsAgentHost::GetURL() const {
  PageContents* page = GetPageContents();
  if (!page)
    return std::string();
  const url::Url& url = page->GetLastCommittedURL();
  return url.is_valid() ? url.href() : std::string("about:blank");
}

base::Value::Dict DevToolsAgentHost::TargetInfo() const {
  base::Value::Dict info;
  info.Set("targetId", id_);
  info.Set("type", kTypePage);
  info.Set("title", GetTitle());
  info.Set("url", GetURL());
  info.Set("attached", IsAttached());
  info.Set("canAccessOpener", false);
  return info;
}

bool DevToolsAgentHost::AttachClient(DevToolsAgentHostClient* client) {
  PageContents* page = GetPageContents();
  if (!page || !client || sessions_.count(client))
    return false;
  auto session = std::make_unique<Session>(this, client);
  // Without a main frame yet, Connect does nothing and the session is still added. Its host
  // commands work, while renderer commands get the target-gone error until a frame connects.
  session->Connect(page->GetPrimaryMainFrame());
  sessions_[client] = std::move(session);
  return true;
}

bool DevToolsAgentHost::DetachClient(DevToolsAgentHostClient* client) {
  // Destroying the session drops its pipes. Commands still in flight get no answer.
  return sessions_.erase(client) > 0;
}

void DevToolsAgentHost::DispatchProtocolMessage(DevToolsAgentHostClient* client,
                                                std::string_view message) {
  const auto it = sessions_.find(client);
  if (it == sessions_.end())
    return;
  // The command may detach its client (Browser.close ends the application, a client may
  // detach from inside its answer): the host stays alive for the call.
  std::shared_ptr<DevToolsAgentHost> self = shared_from_this();
  it->second->Dispatch(message);
}

void DevToolsAgentHost::ConnectPageContents(PageContents* page) {
  if (!page || page != GetPageContents())
    return;
  for (auto& [client, session] : sessions_)
    session->Connect(page->GetPrimaryMainFrame());
}

void DevToolsAgentHost::HandleHostCommand(Session* session,
                                          int id,
                                          const std::string& method,
                                          const base::Value::Dict& params) {
  // Used below without a null check: AttachClient makes sessions only while there is a page, and
  // CloseAll drops them when it goes.
  PageContents* page = GetPageContents();
  auto answer = [&](base::Value::Dict result) {
    session->SendToClient(DevToolsResultMessage(id, std::move(result)));
  };
  auto fail = [&](int code, std::string_view message) {
    session->SendToClient(DevToolsErrorMessage(id, code, message));
  };
  const std::string_view domain = DomainOf(method);
  // Covers every host domain alike, even one that sends no events: "Network.enable" adds "Network"
  // to the session's set, which Broadcast consults. Params are ignored.
  if (method == std::string(domain) + ".enable" || method == std::string(domain) + ".disable") {
    session->SetEnabled(std::string(domain), method.ends_with(".enable"));
    answer(base::Value::Dict());
    return;
  }
  if (method == "Page.navigate") {
    const std::string* url_text = params.FindString("url");
    if (!url_text) {
      fail(kInvalidParams, "Invalid parameters: url: string value expected");
      return;
    }
    const url::Url url(*url_text);
    if (!url.is_valid() || !page->GetController().LoadURL(url)) {
      fail(kServerError, "Cannot navigate to invalid URL");
      return;
    }
    // No answer yet: the client hears back from AnswerNavigates once a main-frame navigation
    // finishes, and so learns the loader id or the error. Reload, in contrast, is answered at
    // once.
    session->AddPendingNavigate(id);
    return;
  }
  if (method == "Page.reload") {
    const bool bypass = params.FindBool("ignoreCache").value_or(false);
    page->GetController().Reload(bypass ? ReloadType::kBypassingCache : ReloadType::kNormal, false);
    answer(base::Value::Dict());
    return;
  }
  if (method == "Page.getFrameTree") {
    base::Value::Dict result;
    result.Set("frameTree", FrameTree(page->GetRootNode()));
    answer(std::move(result));
    return;
  }
  if (method == "Page.bringToFront" || method == "Target.setDiscoverTargets" ||
      method == "Target.setAutoAttach" || method == "Emulation.setDeviceMetricsOverride" ||
      method == "Emulation.clearDeviceMetricsOverride" || method == "Emulation.setEmulatedMedia" ||
      method == "Network.setCacheDisabled") {
    // Nothing of these shows in a page without layout or painting.
    answer(base::Value::Dict());
    return;
  }
  if (method == "Emulation.setUserAgentOverride" || method == "Network.setUserAgentOverride") {
    const std::string* user_agent = params.FindString("userAgent");
    if (!user_agent) {
      fail(kInvalidParams, "Invalid parameters: userAgent: string value expected");
      return;
    }
    page->SetUserAgentOverride(UserAgentOverride::UserAgentOnly(*user_agent), false);
    answer(base::Value::Dict());
    return;
  }
  if (method == "Target.getTargets") {
    base::Value::List infos;
    for (const auto& host : GetAll())
      infos.Append(host->TargetInfo());
    base::Value::Dict result;
    result.Set("targetInfos", std::move(infos));
    answer(std::move(result));
    return;
  }
  if (method == "Target.getTargetInfo") {
    const std::string* target_id = params.FindString("targetId");
    // Without a targetId the command asks about the page this session belongs to. An id that
    // matches no host gives null and the error below.
    std::shared_ptr<DevToolsAgentHost> target =
        target_id ? GetForId(*target_id) : shared_from_this();
    if (!target) {
      fail(kInvalidParams, "No target with given id found");
      return;
    }
    base::Value::Dict result;
    result.Set("targetInfo", target->TargetInfo());
    answer(std::move(result));
    return;
  }
  if (method == "Browser.getVersion") {
    ContentBrowserClient* browser = GetContentClient() ? GetContentClient()->browser() : nullptr;
    base::Value::Dict result;
    result.Set("protocolVersion", "1.3");
    result.Set("product", browser ? browser->GetProduct() : std::string());
    result.Set("revision", "");
    result.Set("userAgent", page->GetUserAgent());
    result.Set("jsVersion", v8::V8::GetVersion());
    answer(std::move(result));
    return;
  }
  fail(kMethodNotFound, "'" + method + "' wasn't found");
}

void DevToolsAgentHost::Broadcast(std::string_view domain,
                                  const std::string& method,
                                  base::Value::Dict params) {
  // Serialized once, so each listener receives the same text.
  const std::string event = DevToolsEventMessage(method, std::move(params));
  std::vector<Session*> listening;
  for (auto& [client, session] : sessions_) {
    if (session->IsEnabled(domain))
      listening.push_back(session.get());
  }
  for (Session* session : listening)
    session->SendToClient(event);
}

// Together with RenderFrameHostChanged this catches the main frame both when its renderer side is
// created and when another host takes its place. Subframes are ignored, since sessions talk only
// to the main frame's agent.
void DevToolsAgentHost::RenderFrameCreated(FrameHost* frame_host) {
  PageContents* page = GetPageContents();
  if (page && frame_host == page->GetPrimaryMainFrame())
    ConnectPageContents(page);
}

void DevToolsAgentHost::RenderFrameHostChanged(FrameHost* old_host, FrameHost* new_host) {
  PageContents* page = GetPageContents();
  if (page && new_host && new_host == page->GetPrimaryMainFrame())
    ConnectPageContents(page);
}

void DevToolsAgentHost::PrimaryMainFrameRenderProcessGone(TerminationStatus status) {
  // All sessions disconnect first, so each client gets the errors for its open commands before the
  // crash event. The event needs no enabled domain and goes to every client.
  for (auto& [client, session] : sessions_)
    session->Disconnect();
  for (auto& [client, session] : sessions_)
    session->SendToClient(DevToolsEventMessage("Inspector.targetCrashed", base::Value::Dict()));
}

void DevToolsAgentHost::DidStartNavigation(NavigationHandle* navigation) {
  base::Value::Dict request;
  request.Set("url", navigation->GetURL().href());
  request.Set("method", navigation->IsPost() ? "POST" : "GET");
  request.Set("headers", base::Value::Dict());
  base::Value::Dict params;
  params.Set("requestId", LoaderId(navigation->GetNavigationId()));
  params.Set("loaderId", LoaderId(navigation->GetNavigationId()));
  params.Set("documentURL", navigation->GetURL().href());
  params.Set("request", std::move(request));
  params.Set("type", "Document");
  params.Set("frameId", DevToolsFrameId(navigation->GetFrameTreeNodeId()));
  // Sent for subframes as well, while the Page event below is for the main frame only.
  Broadcast("Network", "Network.requestWillBeSent", std::move(params));
  if (navigation->IsInMainFrame()) {
    base::Value::Dict started;
    started.Set("frameId", DevToolsFrameId(navigation->GetFrameTreeNodeId()));
    Broadcast("Page", "Page.frameStartedLoading", std::move(started));
  }
}

void DevToolsAgentHost::ReadyToCommitNavigation(NavigationHandle* navigation) {
  const ResponseHead* head = navigation->GetResponseHeaders();
  base::Value::Dict response;
  response.Set("url", navigation->GetURL().href());
  // Without a response head the navigation is reported as a plain success, 200 OK, with no headers
  // and an empty mime type.
  response.Set("status", head ? head->http_status : 200);
  response.Set("statusText", head ? head->status_text : std::string("OK"));
  response.Set("mimeType", head ? head->mime_type : std::string());
  base::Value::Dict headers;
  if (head) {
    for (const auto& [name, value] : head->headers)
      headers.Set(name, value);
  }
  response.Set("headers", std::move(headers));
  base::Value::Dict params;
  params.Set("requestId", LoaderId(navigation->GetNavigationId()));
  params.Set("loaderId", LoaderId(navigation->GetNavigationId()));
  params.Set("type", "Document");
  params.Set("frameId", DevToolsFrameId(navigation->GetFrameTreeNodeId()));
  params.Set("response", std::move(response));
  Broadcast("Network", "Network.responseReceived", std::move(params));
}

void DevToolsAgentHost::DidFinishNavigation(NavigationHandle* navigation) {
  const std::string request_id = LoaderId(navigation->GetNavigationId());
  const std::string frame_id = DevToolsFrameId(navigation->GetFrameTreeNodeId());
  const int net_error = navigation->GetNetErrorCode();
  base::Value::Dict finished;
  finished.Set("requestId", request_id);
  // Exactly one of the two events closes the request opened by Network.requestWillBeSent, under
  // the same requestId.
  if (net_error != 0) {
    finished.Set("errorText", net::ErrorToString(net_error));
    finished.Set("type", "Document");
    Broadcast("Network", "Network.loadingFailed", std::move(finished));
  } else {
    Broadcast("Network", "Network.loadingFinished", std::move(finished));
  }
  if (!navigation->IsInMainFrame())
    return;
  // A navigation can end without committing; the page then keeps its document and no
  // frameNavigated is sent, but waiting navigates are still answered below.
  if (navigation->HasCommitted() && navigation->frame_tree_node()) {
    base::Value::Dict params;
    params.Set("frame", FrameDescription(navigation->frame_tree_node(), request_id));
    Broadcast("Page", "Page.frameNavigated", std::move(params));
  }
  const std::string error_text = net_error != 0 ? net::ErrorToString(net_error) : std::string();
  // Comes last, so a client with Page enabled sees frameNavigated before the answer to its
  // Page.navigate. Sessions with nothing waiting send nothing.
  for (auto& [client, session] : sessions_)
    session->AnswerNavigates(frame_id, request_id, error_text);
}

void DevToolsAgentHost::DOMContentLoaded(FrameHost* frame_host) {
  PageContents* page = GetPageContents();
  if (!page || frame_host != page->GetPrimaryMainFrame())
    return;
  base::Value::Dict params;
  // ToJsTime counts milliseconds, and the event carries seconds.
  params.Set("timestamp", base::Time::Now().ToJsTime() / 1000);
  Broadcast("Page", "Page.domContentEventFired", std::move(params));
}

void DevToolsAgentHost::DidFinishLoad(FrameHost* frame_host, const url::Url& validated_url) {
  PageContents* page = GetPageContents();
  if (!page || frame_host != page->GetPrimaryMainFrame())
    return;
  base::Value::Dict params;
  params.Set("timestamp", base::Time::Now().ToJsTime() / 1000);
  Broadcast("Page", "Page.loadEventFired", std::move(params));
  base::Value::Dict stopped;
  stopped.Set("frameId", DevToolsFrameId(frame_host->GetFrameTreeNodeId()));
  // The counterpart of Page.frameStartedLoading, sent after the load event and likewise for the
  // main frame only.
  Broadcast("Page", "Page.frameStoppedLoading", std::move(stopped));
}

void DevToolsAgentHost::PageContentsDestroyed() {
  CloseAll();
}

void DevToolsAgentHost::CloseAll() {
  // The page's own reference may be the last one besides the clients', and a client may drop its
  // reference in AgentHostClosed, so this one keeps the host alive to the end.
  std::shared_ptr<DevToolsAgentHost> self = shared_from_this();
  Observe(nullptr);
  // With sessions_ emptied up front, IsAttached is already false and DetachClient finds nothing
  // when a client calls back from AgentHostClosed.
  std::map<DevToolsAgentHostClient*, std::unique_ptr<Session>> sessions = std::move(sessions_);
  sessions_.clear();
  for (auto& [client, session] : sessions) {
    // The session goes before its client is told, so no message can follow AgentHostClosed.
    session.reset();
    client->AgentHostClosed(this);
  }
}

}  // namespace content
