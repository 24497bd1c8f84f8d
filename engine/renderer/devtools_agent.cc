/*
 * Serves developer tools sessions for the pages of a render thread, on top of V8's inspector. A
 * message reaches a session's pipes on an I/O thread, is queued under a lock, and is taken up on
 * the render thread by a posted task, by an interrupt of running script, or by the loop that holds
 * the thread while script is paused. Commands V8 knows go to its session there, and a few DOM ones
 * are answered from the frame's node tree. Answers and events are posted back to the I/O thread,
 * which owns the pipes. Frame agents report script contexts and hand new sessions on.
 */
#include "engine/renderer/devtools_agent.h"

#include <v8-inspector.h>

#include <set>
#include <string_view>
#include <vector>

#include "engine/base/json_reader.h"
#include "engine/base/json_writer.h"
#include "engine/base/logging.h"
#include "engine/base/time.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/base/values.h"
#include "engine/ipc/message_pump_epoll.h"
#include "engine/ipc/remote.h"
#include "engine/renderer/node_tree.h"
#include "engine/renderer/render_frame.h"
#include "engine/renderer/render_thread.h"
#include "engine/renderer/selector.h"

namespace content {
namespace {

// The protocol's error codes (JSON-RPC's).
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kServerError = -32000;

// Commands that must reach a page whose script runs on and on: they interrupt it.
bool InterruptsScript(std::string_view message) {
  // The raw text is searched because this runs on the I/O thread, before the message is parsed. A
  // parameter whose whole value is this name matches too, which merely gets the queue handled
  // sooner.
  return message.find("\"Debugger.pause\"") != std::string_view::npos;
}

std::string ToUtf8(const v8_inspector::StringView& view) {
  if (!view.is8Bit()) {
    return base::UTF16ToUTF8(
        std::u16string_view(reinterpret_cast<const char16_t*>(view.characters16()), view.length()));
  }
  // An 8-bit view holds Latin-1.
  std::string text;
  text.reserve(view.length());
  for (size_t i = 0; i < view.length(); ++i) {
    const uint8_t c = view.characters8()[i];
    if (c < 0x80) {
      text.push_back(static_cast<char>(c));
    } else {
      // Latin-1 ends at 0xFF, so two bytes are enough. For 0xE9, the top two bits give 0xC0 | 3 =
      // 0xC3 and the low six give 0x80 | 0x29 = 0xA9, which is its UTF-8 form.
      text.push_back(static_cast<char>(0xC0 | (c >> 6)));
      text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return text;
}

// The view borrows the characters of `text`, which must outlive it. A temporary argument lasts
// until the end of the full expression, long enough for a call that takes the view directly.
v8_inspector::StringView ToStringView(const std::u16string& text) {
  return v8_inspector::StringView(reinterpret_cast<const uint16_t*>(text.data()), text.size());
}

std::string WriteJson(base::Value::Dict dict) {
  std::string json;
  base::JSONWriter::Write(base::Value(std::move(dict)), &json);
  return json;
}

// Answers carry their id first, as the inspector's own do: the main process reads it there.
std::string ErrorReply(int id, int code, const std::string& message) {
  base::Value::Dict error;
  error.Set("code", code);
  error.Set("message", message);
  // The id is written by hand in front of the serialized part, so its place does not depend on how
  // the JSON writer orders keys. For id 7 the text begins with {"id":7,"error":
  return "{\"id\":" + std::to_string(id) + ",\"error\":" + WriteJson(std::move(error)) + "}";
}

std::string ResultReply(int id, base::Value::Dict result) {
  return "{\"id\":" + std::to_string(id) + ",\"result\":" + WriteJson(std::move(result)) + "}";
}

// The frame agents of this thread, for the contexts made before the inspector.
std::set<DevToolsFrameAgent*>& FrameAgents() {
  // One set per thread, so it needs no lock. Agents put themselves in when constructed and take
  // themselves out when destroyed, so the pointers here are to live agents.
  thread_local std::set<DevToolsFrameAgent*> agents;
  return agents;
}

// The DOM domain, answered from a frame's node tree. Node ids are the tree's own.
class DomDomain {
 public:
  // The answer to `method`, or nullopt when the domain has no such method.
  static std::optional<std::string> Handle(RenderFrame* frame,
                                           int id,
                                           const std::string& method,
                                           const base::Value::Dict& params) {
    renderer::NodeTree* tree = frame ? frame->node_tree() : nullptr;
    // Nothing is kept for enable or disable: the methods below work without an enable, and both
    // succeed even when there is no document.
    if (method == "DOM.enable" || method == "DOM.disable")
      return ResultReply(id, base::Value::Dict());
    // Unknown methods are turned away before the check for a document, so the caller reports them
    // as not found even on a page that has none.
    if (method != "DOM.getDocument" && method != "DOM.querySelector" &&
        method != "DOM.querySelectorAll" && method != "DOM.getOuterHTML") {
      return std::nullopt;
    }
    if (!tree)
      return ErrorReply(id, kServerError, "The page has no document");
    if (method == "DOM.getDocument") {
      const int depth = params.FindInt("depth").value_or(1);
      base::Value::Dict result;
      result.Set("root", Describe(*tree, frame, renderer::NodeTree::kDocumentId, depth));
      return ResultReply(id, std::move(result));
    }
    // A missing nodeId is read as 0 and goes through the same validity check as an id the client
    // sent, such as one of a node that has since gone.
    const int node_id = params.FindInt("nodeId").value_or(0);
    if (!tree->IsValid(node_id))
      return ErrorReply(id, kInvalidParams, "Could not find node with given id");
    if (method == "DOM.getOuterHTML") {
      base::Value::Dict result;
      result.Set("outerHTML", OuterHtml(*tree, node_id));
      return ResultReply(id, std::move(result));
    }
    const std::string* selector_text = params.FindString("selector");
    // A missing selector and one that does not parse both end up as null here, and so get the same
    // error.
    std::shared_ptr<const renderer::SelectorList> selector =
        selector_text ? renderer::SelectorList::Parse(*selector_text) : nullptr;
    if (!selector)
      return ErrorReply(id, kServerError, "DOM Error while querying");
    const bool first_only = method == "DOM.querySelector";
    const std::vector<int> found = selector->Select(*tree, node_id, first_only);
    base::Value::Dict result;
    if (first_only) {
      // No match is still a success: querySelector answers with node id 0, and querySelectorAll
      // with an empty list.
      result.Set("nodeId", found.empty() ? 0 : found.front());
    } else {
      base::Value::List ids;
      for (int node : found)
        ids.Append(node);
      result.Set("nodeIds", std::move(ids));
    }
    return ResultReply(id, std::move(result));
  }

 private:
  static std::string NodeName(const renderer::NodeTree& tree, int node) {
    switch (tree.type(node)) {
      case renderer::NodeTree::kElementNode: {
        // An HTML document names its elements in upper case, as tagName does.
        std::string name = tree.name(node);
        // Only the reported nodeName is changed: an element stored as "div" is reported with
        // nodeName "DIV", while localName in Describe() keeps "div". In other documents case
        // matters, so the name stays as it is.
        if (tree.IsHtmlDocument(node)) {
          for (char& c : name)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        return name;
      }
      case renderer::NodeTree::kTextNode:
        return "#text";
      case renderer::NodeTree::kCdataSectionNode:
        return "#cdata-section";
      case renderer::NodeTree::kCommentNode:
        return "#comment";
      case renderer::NodeTree::kDocumentNode:
        return "#document";
      case renderer::NodeTree::kFragmentNode:
        return "#document-fragment";
      default:
        return tree.name(node);
    }
  }

  // Describes `node` and, as far as `depth` reaches, its subtree, by recursion. With depth 1 on
  // the document, its children are described with depth 0 and so carry no "children" entry. Their
  // childNodeCount is still set, which tells the client that there is more to ask for.
  static base::Value::Dict Describe(const renderer::NodeTree& tree,
                                    RenderFrame* frame,
                                    int node,
                                    int depth) {
    const int type = tree.type(node);
    base::Value::Dict described;
    described.Set("nodeId", node);
    // The tree has a single set of ids, so both fields carry the same number.
    described.Set("backendNodeId", node);
    described.Set("nodeType", type);
    described.Set("nodeName", NodeName(tree, node));
    described.Set("localName", type == renderer::NodeTree::kElementNode ? tree.name(node) : "");
    const bool has_value = type == renderer::NodeTree::kTextNode ||
                           type == renderer::NodeTree::kCommentNode ||
                           type == renderer::NodeTree::kCdataSectionNode;
    described.Set("nodeValue", has_value ? tree.data(node) : "");
    const std::vector<int>& children = tree.children(node);
    described.Set("childNodeCount", static_cast<int>(children.size()));
    if (type == renderer::NodeTree::kElementNode) {
      base::Value::List attributes;
      for (const auto& attribute : tree.attributes(node)) {
        // The protocol wants one flat list with names and values in turn: class="a" id="b" becomes
        // ["class", "a", "id", "b"].
        attributes.Append(attribute.QualifiedName());
        attributes.Append(attribute.value);
      }
      described.Set("attributes", std::move(attributes));
    }
    if (type == renderer::NodeTree::kDocumentNode) {
      // `frame` can be used unchecked: the tree came from it, and Handle() has already returned
      // when there was no tree.
      described.Set("documentURL", frame->url());
      described.Set("baseURL", frame->url());
      // Built the same way as the frameId in ContextCreated(), so a client can match this document
      // with its script contexts.
      described.Set("frameId", DevToolsFrameId(frame->frame_tree_node_id()));
    }
    // -1: the whole subtree.
    if (depth != 0) {
      base::Value::List described_children;
      for (int child : children)
        described_children.Append(Describe(tree, frame, child, depth < 0 ? -1 : depth - 1));
      described.Set("children", std::move(described_children));
    }
    return described;
  }

  // Escapes what would end or change the surrounding markup. Inside a quoted attribute value that
  // is the ampersand and the double quote, and angle brackets may stay. In text it is the
  // ampersand and both angle brackets, and quotes may stay.
  static void AppendEscaped(std::string_view text, bool attribute, std::string* out) {
    for (char c : text) {
      switch (c) {
        case '&':
          *out += "&amp;";
          break;
        case '<':
          *out += attribute ? "<" : "&lt;";
          break;
        case '>':
          *out += attribute ? ">" : "&gt;";
          break;
        case '"':
          *out += attribute ? "&quot;" : "\"";
          break;
        default:
          out->push_back(c);
      }
    }
  }

  static std::string OuterHtml(const renderer::NodeTree& tree, int node) {
    std::string html;
    AppendMarkup(tree, node, &html);
    return html;
  }

  static void AppendMarkup(const renderer::NodeTree& tree, int node, std::string* out) {
    switch (tree.type(node)) {
      case renderer::NodeTree::kElementNode: {
        *out += "<" + tree.name(node);
        for (const auto& attribute : tree.attributes(node)) {
          *out += " " + attribute.QualifiedName() + "=\"";
          AppendEscaped(attribute.value, true, out);
          *out += "\"";
        }
        *out += ">";
        // Void elements in HTML have neither content nor an end tag. Writing an end tag for br,
        // for instance, would make a parser that reads the markup back create a second one.
        static const std::set<std::string> kVoidElements = {
            "area",  "base", "br",   "col",   "embed",  "hr",    "img",
            "input", "link", "meta", "param", "source", "track", "wbr"};
        if (kVoidElements.count(tree.name(node)))
          return;
        for (int child : tree.children(node))
          AppendMarkup(tree, child, out);
        *out += "</" + tree.name(node) + ">";
        return;
      }
      case renderer::NodeTree::kTextNode:
        AppendEscaped(tree.data(node), false, out);
        return;
      case renderer::NodeTree::kCommentNode:
        *out += "<!--" + tree.data(node) + "-->";
        return;
      case renderer::NodeTree::kDoctypeNode:
        *out += "<!DOCTYPE " + tree.name(node) + ">";
        return;
      // A document or a fragment has no markup of its own, so its outer HTML is that of its
      // children, one after another.
      default:
        for (int child : tree.children(node))
          AppendMarkup(tree, child, out);
    }
  }
};

}  // namespace

// What the script engine's inspector asks of its embedder.
class DevToolsInspector::Client : public v8_inspector::V8InspectorClient {
 public:
  explicit Client(DevToolsInspector* owner) : owner_(owner) {}

  // v8_inspector::V8InspectorClient:
  void runMessageLoopOnPause(int context_group_id) override { owner_->RunMessageLoopOnPause(); }
  void quitMessageLoopOnPause() override { owner_->QuitMessageLoopOnPause(); }
  double currentTimeMS() override { return base::Time::Now().ToJsTime(); }
  v8::Local<v8::Context> ensureDefaultContextInGroup(int context_group_id) override {
    // A context group's id is the routing id of its topmost frame (see ContextGroupOf()), so it
    // can be looked up as a frame. An empty handle says that the frame is gone.
    RenderFrame* frame = owner_->thread_->FindFrame(context_group_id);
    return frame ? frame->GetMainWorldContext() : v8::Local<v8::Context>();
  }

 private:
  DevToolsInspector* const owner_;
};

// One client's inspector session, on the render thread.
class DevToolsInspector::Session : public v8_inspector::V8Inspector::Channel {
 public:
  Session(DevToolsInspector* owner, int id, int context_group_id)
      : owner_(owner), id_(id), context_group_id_(context_group_id) {
    v8_session_ = owner->inspector_->connect(context_group_id, this, v8_inspector::StringView());
  }
  // The inspector's session goes first: it may still send on its way out.
  ~Session() override { v8_session_.reset(); }

  v8_inspector::V8InspectorSession* v8_session() const { return v8_session_.get(); }
  int context_group_id() const { return context_group_id_; }

  void Send(std::string message) {
    // Called on the render thread, while the pipes belong to the I/O thread. The task carries the
    // session's id and not a pointer to its pipes, so SendToClient() can drop the message when
    // there are none.
    owner_->io_thread_.task_runner()->PostTask(
        FROM_HERE,
        base::BindOnce(&DevToolsInspector::SendToClient, owner_, id_, std::move(message)));
  }

  // v8_inspector::V8Inspector::Channel:
  void sendResponse(int call_id, std::unique_ptr<v8_inspector::StringBuffer> message) override {
    // The call id needs no handling of its own, as the text already contains it.
    Send(ToUtf8(message->string()));
  }
  void sendNotification(std::unique_ptr<v8_inspector::StringBuffer> message) override {
    Send(ToUtf8(message->string()));
  }
  // Nothing to flush: sendNotification() posts its message at once and holds none back.
  void flushProtocolNotifications() override {}

 private:
  DevToolsInspector* const owner_;
  const int id_;
  const int context_group_id_;
  std::unique_ptr<v8_inspector::V8InspectorSession> v8_session_;
};

// The pipes of one session, on the inspector's thread.
class DevToolsInspector::SessionPipes : public DevToolsSession {
 public:
  SessionPipes(DevToolsInspector* owner,
               int id,
               ipc::PendingReceiver<DevToolsSession> session,
               ipc::PendingRemote<DevToolsSessionHost> host)
      : owner_(owner), id_(id) {
    // Both ends are bound on the I/O thread, where this object is constructed, so their messages
    // and disconnect handlers arrive on that thread.
    receiver_.Bind(std::move(session));
    host_.Bind(std::move(host));
    receiver_.set_disconnect_handler(base::BindOnce(&SessionPipes::OnClosed, this));
    host_.set_disconnect_handler(base::BindOnce(&SessionPipes::OnClosed, this));
  }

  void Send(const std::string& message) {
    // The client may have closed its end while an answer was on its way from the render thread;
    // the answer is then dropped.
    if (host_.is_connected())
      host_->DispatchProtocolMessage(message);
  }

  // DevToolsSession:
  void DispatchProtocolMessage(const std::string& message) override {
    owner_->Enqueue(id_, message, /*closed=*/false);
  }

 private:
  void OnClosed() {
    // Both pipes report here, and a client that goes away usually closes both. The flag makes that
    // one closing entry in the queue instead of two.
    if (closed_)
      return;
    closed_ = true;
    // The end of the session goes through the same queue as its messages, so commands that arrived
    // before it are still dispatched first.
    owner_->Enqueue(id_, std::string(), /*closed=*/true);
  }

  DevToolsInspector* const owner_;
  const int id_;
  bool closed_ = false;
  ipc::Receiver<DevToolsSession> receiver_{this};
  ipc::Remote<DevToolsSessionHost> host_;
};

DevToolsInspector::DevToolsInspector(RenderThread* thread)
    : thread_(thread), client_(std::make_unique<Client>(this)) {
  // The inspector keeps the bare pointer to the client, so the client is made before it and must
  // outlive it.
  inspector_ = v8_inspector::V8Inspector::create(thread->isolate(), client_.get());
  RegisterExistingContexts();
}

DevToolsInspector::~DevToolsInspector() {
  // DispatchIncoming() tasks still waiting on the render thread hold weak pointers; after this
  // they do nothing when their turn comes.
  weak_factory_.InvalidateWeakPtrs();
  // The pipes go on their own thread; then the thread ends, and the sessions with the inspector.
  if (io_thread_.IsRunning()) {
    io_thread_.task_runner()->PostTask(
        FROM_HERE, base::BindOnce([](DevToolsInspector* self) { self->pipes_.clear(); }, this));
    io_thread_.Stop();
  }
  v8::HandleScope handle_scope(thread_->isolate());
  // The V8 sessions were connected to this inspector and have to be gone before it is.
  sessions_.clear();
  inspector_.reset();
}

// static
int DevToolsInspector::ContextGroupOf(const RenderFrame* frame) {
  // Frames of one page share a group, so pausing one pauses them together. If frame 12 has parent
  // 9 and 9 has parent 5, which has none, the group of all three is 5.
  while (frame->parent())
    frame = frame->parent();
  return frame->routing_id();
}

void DevToolsInspector::RegisterExistingContexts() {
  v8::HandleScope handle_scope(thread_->isolate());
  for (DevToolsFrameAgent* agent : FrameAgents()) {
    RenderFrame* frame = agent->render_frame();
    if (!frame)
      continue;
    for (int world_id : frame->GetWorldIds())
      ContextCreated(frame, frame->GetExistingScriptContext(world_id), world_id);
  }
}

void DevToolsInspector::AttachSession(RenderFrame* local_root,
                                      ipc::PendingReceiver<DevToolsSession> session,
                                      ipc::PendingRemote<DevToolsSessionHost> host) {
  // The I/O thread is started by the first session and kept for later ones. It gets the epoll pump
  // because the pipes bound there need it to learn of incoming data.
  if (!io_thread_.IsRunning()) {
    base::Thread::Options options;
    options.message_pump_factory = base::BindOnce(&ipc::MessagePumpEpoll::Create);
    CHECK(io_thread_.StartWithOptions(std::move(options)));
  }
  const int id = ++last_session_id_;
  {
    v8::HandleScope handle_scope(thread_->isolate());
    // The render thread's half is entered before the pipes are made. In the other order a first
    // command could be dispatched before sessions_ had its id, and DispatchOne() would drop it.
    sessions_[id] = std::make_unique<Session>(this, id, ContextGroupOf(local_root));
  }
  // pipes_ is touched on the I/O thread and sessions_ on the render thread, so neither map needs a
  // lock. The id is what links the two halves.
  io_thread_.task_runner()->PostTask(
      FROM_HERE, base::BindOnce(
                     [](DevToolsInspector* self, int id, ipc::PendingReceiver<DevToolsSession> s,
                        ipc::PendingRemote<DevToolsSessionHost> h) {
                       self->pipes_[id] =
                           std::make_unique<SessionPipes>(self, id, std::move(s), std::move(h));
                     },
                     this, id, std::move(session), std::move(host)));
}

void DevToolsInspector::ContextCreated(RenderFrame* frame,
                                       v8::Local<v8::Context> context,
                                       int world_id) {
  // RegisterExistingContexts() passes on whatever handle the frame has for a world, and that may
  // be empty.
  if (context.IsEmpty())
    return;
  std::u16string name;
  if (const IsolatedWorldInfo* info = frame->GetIsolatedWorldInfo(world_id))
    name = base::UTF8ToUTF16(info->human_readable_name);
  const std::u16string origin = base::UTF8ToUTF16(frame->origin());
  base::Value::Dict aux;
  aux.Set("isDefault", world_id == kMainWorldId);
  aux.Set("type", world_id == kMainWorldId ? "default" : "isolated");
  aux.Set("frameId", DevToolsFrameId(frame->frame_tree_node_id()));
  const std::u16string aux_data = base::UTF8ToUTF16(WriteJson(std::move(aux)));
  // `info` borrows its strings: name, origin and aux_data are locals so that they live until
  // contextCreated() has returned.
  v8_inspector::V8ContextInfo info(context, ContextGroupOf(frame), ToStringView(name));
  info.origin = ToStringView(origin);
  info.auxData = ToStringView(aux_data);
  inspector_->contextCreated(info);
}

void DevToolsInspector::ContextWillBeReleased(v8::Local<v8::Context> context) {
  if (!context.IsEmpty())
    inspector_->contextDestroyed(context);
}

void DevToolsInspector::Enqueue(int session_id, std::string message, bool closed) {
  // Worked out before the message is moved into the queue, since its text is gone from here
  // afterwards.
  const bool interrupt = !closed && InterruptsScript(message);
  bool post = false;
  {
    // The lock covers both the push and the look at the flags. A paused render thread runs no
    // tasks, so it is woken through the condition instead. Otherwise one task serves a burst: of
    // three messages arriving before it runs, the first posts it and the other two just join the
    // queue.
    base::AutoLock lock(lock_);
    incoming_.push_back(Incoming{session_id, std::move(message), closed});
    if (paused_) {
      arrived_.Signal();
    } else if (!dispatch_posted_) {
      dispatch_posted_ = true;
      post = true;
    }
  }
  if (post) {
    thread_->task_runner()->PostTask(FROM_HERE, base::BindOnce(&DevToolsInspector::DispatchIncoming,
                                                               weak_factory_.GetWeakPtr()));
  }
  // A posted task would wait for the running script to end, which an endless loop never does. V8
  // runs the interrupt on the script's own thread, in the middle of the script.
  if (interrupt)
    thread_->isolate()->RequestInterrupt(&DevToolsInspector::DispatchFromInterrupt, nullptr);
}

// static
void DevToolsInspector::DispatchFromInterrupt(v8::Isolate* isolate, void* data) {
  // The inspector may have gone since the interrupt was asked for: looked up, not remembered.
  RenderThread* thread = RenderThread::Get();
  if (DevToolsInspector* inspector = thread ? thread->devtools_inspector() : nullptr)
    inspector->DispatchIncoming();
}

void DevToolsInspector::DispatchIncoming() {
  // Takes the whole queue, in order of arrival. An interrupt therefore also runs the commands
  // queued ahead of the pause, and the task posted for them later finds the queue empty.
  for (;;) {
    Incoming next;
    {
      base::AutoLock lock(lock_);
      if (incoming_.empty()) {
        // Cleared under the same lock that found the queue empty. Were the lock released in
        // between, a message could be added with the flag still set, and no task would be posted
        // for it.
        dispatch_posted_ = false;
        break;
      }
      next = std::move(incoming_.front());
      incoming_.pop_front();
    }
    // The lock must not be held here: a command can pause script, and RunMessageLoopOnPause()
    // takes the same lock.
    DispatchOne(std::move(next));
  }
  // An interrupt can bring this here while script is paused, with the pause loop further up the
  // stack; the pump is then skipped.
  if (!paused_)
    thread_->PumpScriptEngine();
}

void DevToolsInspector::DispatchOne(Incoming incoming) {
  // Entries can outlive their session, since the queue is shared by all of them; what is left for
  // an ended session is dropped.
  const auto it = sessions_.find(incoming.session_id);
  if (it == sessions_.end())
    return;
  v8::HandleScope handle_scope(thread_->isolate());
  if (incoming.closed) {
    sessions_.erase(it);
    return;
  }
  Session* session = it->second.get();
  std::optional<base::Value::Dict> command = base::JSONReader::ReadDict(incoming.message);
  const std::string* method = command ? command->FindString("method") : nullptr;
  const std::optional<int> id = command ? command->FindInt("id") : std::nullopt;
  // What is no well-formed command the inspector answers itself, with the protocol's errors.
  if (!method || !id ||
      v8_inspector::V8InspectorSession::canDispatchMethod(
          ToStringView(base::UTF8ToUTF16(*method)))) {
    // The original text is passed on, not the parsed command, so V8 reads the parameters for
    // itself.
    session->v8_session()->dispatchProtocolMessage(
        ToStringView(base::UTF8ToUTF16(incoming.message)));
    return;
  }
  static const base::Value::Dict kNoParams;
  const base::Value::Dict* params = command->FindDict("params");
  // Looked up anew for each command, as the frame may have gone since the last one. This is the
  // topmost frame of the group, so its document answers even when the session was attached through
  // a child frame.
  RenderFrame* frame = thread_->FindFrame(session->context_group_id());
  if (std::optional<std::string> reply =
          DomDomain::Handle(frame, *id, *method, params ? *params : kNoParams)) {
    session->Send(std::move(*reply));
    return;
  }
  session->Send(ErrorReply(*id, kMethodNotFound, "'" + *method + "' wasn't found"));
}

// Called by V8 when script stops, for instance at a breakpoint, and returning from it lets the
// script go on. Until then it blocks the render thread inside the script's call stack and handles
// queued session messages, while the thread's other tasks wait.
void DevToolsInspector::RunMessageLoopOnPause() {
  {
    base::AutoLock lock(lock_);
    if (paused_)
      return;
    paused_ = true;
  }
  // Reset at the start, because the previous pause left it true.
  quit_pause_ = false;
  while (!quit_pause_) {
    Incoming next;
    {
      base::AutoLock lock(lock_);
      // Waiting gives up the lock, so Enqueue() can add a message and signal. The queue is looked
      // at again after each wake-up, since a condition variable may wake without a signal.
      while (incoming_.empty())
        arrived_.Wait();
      next = std::move(incoming_.front());
      incoming_.pop_front();
    }
    DispatchOne(std::move(next));
  }
  base::AutoLock lock(lock_);
  // From here on Enqueue() posts tasks again. It posted none during the pause, hence the check for
  // leftovers. If dispatch_posted_ is still set, a task or a DispatchIncoming() further up the
  // stack will take them.
  paused_ = false;
  // What arrived while the last command ran waits for a task of its own.
  if (!incoming_.empty() && !dispatch_posted_) {
    dispatch_posted_ = true;
    thread_->task_runner()->PostTask(FROM_HERE, base::BindOnce(&DevToolsInspector::DispatchIncoming,
                                                               weak_factory_.GetWeakPtr()));
  }
}

void DevToolsInspector::QuitMessageLoopOnPause() {
  // Called by V8 on the render thread while the pause loop dispatches a command such as
  // Debugger.resume. The loop sees the flag once that command returns, so the flag needs no lock.
  quit_pause_ = true;
}

void DevToolsInspector::SendToClient(int session_id, std::string message) {
  // Runs on the I/O thread. A session without pipes here has nowhere to send to, and the message
  // is dropped.
  const auto it = pipes_.find(session_id);
  if (it != pipes_.end())
    it->second->Send(message);
}

// static
void DevToolsFrameAgent::CreateFor(RenderFrame* frame) {
  // The agent owns itself: it observes the frame and deletes itself in OnDestruct().
  new DevToolsFrameAgent(frame);
}

DevToolsFrameAgent::DevToolsFrameAgent(RenderFrame* frame) : RenderFrameObserver(frame) {
  FrameAgents().insert(this);
  // The registry may keep this callback longer than the agent lives; the weak pointer turns a late
  // request into nothing.
  frame->GetAssociatedInterfaceRegistry()->Add<DevToolsAgent>(
      base::BindRepeating(&DevToolsFrameAgent::Bind, weak_factory_.GetWeakPtr()));
}

DevToolsFrameAgent::~DevToolsFrameAgent() {
  FrameAgents().erase(this);
}

void DevToolsFrameAgent::Bind(ipc::PendingAssociatedReceiver<DevToolsAgent> receiver) {
  // A new connection replaces the one before it, and the receiver has to be unbound before it can
  // be bound again.
  receiver_.reset();
  receiver_.Bind(std::move(receiver));
}

void DevToolsFrameAgent::OnDestruct() {
  delete this;
}

void DevToolsFrameAgent::DidCreateScriptContext(v8::Local<v8::Context> context, int world_id) {
  // Made with the first context: the inspector knows a script only when it knew its context
  // before the script was compiled.
  RenderThread::Get()->GetDevToolsInspector()->ContextCreated(render_frame(), context, world_id);
}

void DevToolsFrameAgent::WillReleaseScriptContext(v8::Local<v8::Context> context, int world_id) {
  // Asks for the inspector only if there is one, and does nothing otherwise: an inspector that
  // does not exist has no context to forget.
  if (DevToolsInspector* inspector = RenderThread::Get()->devtools_inspector())
    inspector->ContextWillBeReleased(context);
}

void DevToolsFrameAgent::AttachSession(ipc::PendingReceiver<DevToolsSession> session,
                                       ipc::PendingRemote<DevToolsSessionHost> host) {
  // Without a frame the two pipe ends are dropped on return, which closes them, and the client
  // sees a disconnect.
  if (RenderFrame* frame = render_frame()) {
    RenderThread::Get()->GetDevToolsInspector()->AttachSession(frame, std::move(session),
                                                               std::move(host));
  }
}

}  // namespace content
