/*
 * Runs one frame's document inside V8: it builds a node tree from a navigation's response, gives
 * the document a script context per world, feeds the parsed nodes in step by step, and fires load
 * once the child frames are done. Script reaches C++ through native functions that carry a link to
 * the frame, and C++ reaches script through named hooks that the DOM script returns at
 * installation. Releasing a world clears its link, so late calls find no frame. Since hooks and
 * observers can run code that removes the frame or replaces its document, the longer sequences
 * hold a weak pointer and compare a document serial before going on.
 */
#include "engine/renderer/render_frame.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/base/logging.h"
#include "engine/base/task_runner.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/content/content_client.h"
#include "engine/content/content_renderer_client.h"
#include "engine/net/net_errors.h"
#include "engine/renderer/dedicated_worker.h"
#include "engine/renderer/devtools_agent.h"
#include "engine/renderer/dom_script.h"
#include "engine/renderer/dom_tree_natives.h"
#include "engine/renderer/media_query_list.h"
#include "engine/renderer/page_message_port.h"
#include "engine/renderer/render_thread.h"
#include "engine/renderer/testing/sandbox_probe_natives.h"
#include "engine/renderer/web_interfaces.h"
#include "engine/renderer/window_natives.h"
#include "engine/url/url.h"

namespace content {

namespace {

using renderer::DomNode;

// The length is passed explicitly, so the view needs no terminating zero and zero bytes inside it
// are kept. ToLocalChecked aborts the process if V8 cannot make the string, for instance because
// it is too long.
v8::Local<v8::String> V8String(v8::Isolate* isolate, std::string_view text) {
  return v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

// Converting a value that is not a string runs its toString(), which may be page code. If that
// conversion fails, the text pointer is null and the result is an empty string, so a caller cannot
// tell failure from an empty value.
std::string Utf8(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  v8::String::Utf8Value text(isolate, value);
  return *text ? std::string(*text, static_cast<size_t>(text.length())) : std::string();
}

// Keeps the UTF-16 units as script has them, unpaired surrogates included, which a trip through
// UTF-8 would replace. Like Utf8(), it can run page code through toString() and gives an empty
// string when that throws.
std::u16string Utf16(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  v8::Local<v8::String> string;
  if (!value->ToString(isolate->GetCurrentContext()).ToLocal(&string))
    return std::u16string();
  // Sized before the copy because Write() fills a raw buffer. Its default options also store a
  // terminating zero, which lands on the terminator the string already has.
  std::u16string text(static_cast<size_t>(string->Length()), u'\0');
  string->Write(isolate, reinterpret_cast<uint16_t*>(text.data()));
  return text;
}

// Null when there is no content client or it has no renderer part, so callers test the result
// before they announce something to the embedder.
ContentRendererClient* RendererClient() {
  ContentClient* client = GetContentClient();
  return client ? client->renderer() : nullptr;
}

// Folds ASCII letters alone and ignores the locale, so the bytes of multi-byte UTF-8 characters
// pass through unchanged.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower;
}

// Whether one Content-Security-Policy lets scripts evaluate strings: script-src governs, else
// default-src; a policy with neither leaves eval alone.
bool PolicyAllowsEval(std::string_view policy) {
  std::optional<std::string> script_src;
  std::optional<std::string> default_src;
  size_t start = 0;
  // Takes "default-src 'self'; script-src 'unsafe-eval'", 44 characters long, as two pieces: the
  // first semicolon is at 18, so the pieces are 0 to 18 and 19 to 44. Start then becomes 45 and
  // the loop ends. A piece that is empty or blank has no name and is skipped.
  while (start <= policy.size()) {
    const size_t end = std::min(policy.find(';', start), policy.size());
    const std::string directive = Lower(policy.substr(start, end - start));
    const size_t name_start = directive.find_first_not_of(" \t");
    if (name_start != std::string::npos) {
      const size_t name_end =
          std::min(directive.find_first_of(" \t", name_start), directive.size());
      const std::string name = directive.substr(name_start, name_end - name_start);
      const std::string sources = directive.substr(name_end);
      // The first directive of a name counts and later ones of the same name are ignored. A
      // directive without sources is stored as an empty string, which still governs and therefore
      // refuses eval; this differs from an absent directive, which leaves the optional unset.
      if (name == "script-src" && !script_src)
        script_src = sources;
      else if (name == "default-src" && !default_src)
        default_src = sources;
    }
    start = end + 1;
  }
  // In the example above script-src is present and lists 'unsafe-eval', so eval is allowed
  // although default-src does not list it. The text was lowered before, so the keyword matches in
  // any letter case.
  const std::optional<std::string>& governing = script_src ? script_src : default_src;
  return !governing || governing->find("'unsafe-eval'") != std::string::npos;
}

// Whether every Content-Security-Policy meta tag of the document allows eval.
bool DocumentAllowsEval(const DomNode& node) {
  // Walks the tree depth first and stops at the first policy that refuses, since several policies
  // apply together and one refusal is enough. Both attributes are gathered before the test because
  // they may come in either order.
  if (node.type == DomNode::Type::kElement && node.name == "meta") {
    std::string equiv;
    std::string content;
    for (const renderer::Attribute& attribute : node.attributes) {
      if (attribute.name == "http-equiv")
        equiv = Lower(attribute.value);
      else if (attribute.name == "content")
        content = attribute.value;
    }
    if (equiv == "content-security-policy" && !PolicyAllowsEval(content))
      return false;
  }
  for (const auto& child : node.children) {
    if (!DocumentAllowsEval(*child))
      return false;
  }
  return true;
}

// A frame's origin; an about:blank document has its parent's.
// A fresh serial for each document, so that no two opaque origins compare equal.
uint64_t NextOriginSerial() {
  // Counts up from 1 for the whole process, across frames. OriginKey() appends the number to an
  // opaque origin.
  static uint64_t last = 0;
  return ++last;
}

// What a response shows: HTML parsed, text as text, an image in a wrapper document.
std::unique_ptr<DomNode> DocumentFor(const mojom::CommitNavigationParams& params) {
  // A failed load still yields a document, so the frame has a tree and a script context as after a
  // successful one. CommitNavigation() treats it apart afterwards and runs no page script in it.
  if (params.net_error != 0) {
    return renderer::ParseHtmlDocument("<!doctype html><title>" + params.url +
                                       "</title><body><p>This page could not be loaded (" +
                                       net::ErrorToShortString(params.net_error) + ").</p>");
  }
  const std::string utf8 = renderer::DecodeToUtf8(params.body, params.charset);
  const std::string& mime = params.mime_type;
  // A response without a MIME type is parsed as HTML. Types that are neither HTML nor an image
  // fall through to the plain text document at the end.
  if (mime.empty() || mime == "text/html" || mime == "application/xhtml+xml")
    return renderer::ParseHtmlDocument(utf8);
  if (mime.rfind("image/", 0) == 0) {
    auto document = renderer::ParseHtmlDocument("<!doctype html><body><img>");
    // The last child of the document is the html element, after the doctype; its children are the
    // head that the parser adds by itself at index 0 and the body at index 1. Changing the
    // wrapper's markup can shift these positions.
    DomNode* body = document->children.back()->children[1].get();
    // Set as an attribute of the finished node and not pasted into the markup, so quotes or
    // ampersands in the URL need no escaping.
    body->children[0]->attributes.emplace_back("src", params.url);
    return document;
  }
  return renderer::MakePlainTextDocument(utf8);
}

}  // namespace

// The native functions of the DOM script, one per name.
class DomNatives {
 public:
  using Info = v8::FunctionCallbackInfo<v8::Value>;

  // Builds the object that the DOM script receives as its way into C++. It must run with the
  // target context entered, since the object and its functions belong to the current context.
  // CreateWorldContext() calls it once per world, with that world's own link.
  static v8::Local<v8::Object> Make(v8::Isolate* isolate, RenderFrame::NativeLink* link) {
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    v8::Local<v8::Object> natives = v8::Object::New(isolate);
    // The functions share one External that holds the raw link pointer, not the frame.
    // ReleaseContext() sets the link's frame to null, so a function that script kept past its
    // document finds null and can return without touching the frame.
    v8::Local<v8::External> data = v8::External::New(isolate, link);
    const struct {
      const char* name;
      v8::FunctionCallback callback;
    } kNatives[] = {
        {"log", &Log},
        {"title", &Title},
        {"navigate", &Navigate},
        {"sameDocument", &SameDocument},
        {"resolve", &Resolve},
        {"urlPart", &UrlPart},
        {"historyGo", &HistoryGo},
        {"historyLength", &HistoryLength},
        {"dialog", &Dialog},
        {"storage", &Storage},
        {"fetch", &Fetch},
        {"run", &Run},
        {"timer", &Timer},
        {"createFrame", &CreateFrame},
        {"navigateFrame", &NavigateFrame},
        {"detachFrame", &DetachFrame},
        {"frameWindow", &FrameWindow},
        {"relative", &Relative},
        {"unloadHandlers", &UnloadHandlers},
        {"close", &Close},
        {"userAgent", &UserAgent},
        {"frameName", &FrameName},
        {"fullscreen", &Fullscreen},
        {"pointerLock", &PointerLock},
        {"keyboardLock", &KeyboardLock},
        {"activate", &Activate},
        {"mediaAccess", &MediaAccess},
        {"isMainFrame", &IsMainFrame},
        {"queryPermission", &QueryPermission},
        {"isTupleOrigin", &IsTupleOrigin},
        {"isSameOrigin", &IsSameOrigin},
        {"setCaptureHandleConfig", &SetCaptureHandleConfig},
        {"setBadge", &SetBadge},
        {"clearBadge", &ClearBadge},
        {"print", &Print},
        {"fileChooser", &FileChooser},
        {"draggableRegions", &DraggableRegions},
        {"meaningfulLayout", &MeaningfulLayoutReached},
    };
    // The names are the contract with the DOM script: renaming an entry here without the script
    // leaves the script calling something undefined.
    for (const auto& entry : kNatives) {
      v8::Local<v8::Function> function =
          v8::Function::New(context, entry.callback, data).ToLocalChecked();
      natives->Set(context, V8String(isolate, entry.name), function).Check();
    }
    // These functions get no link as their data, so they cannot use FrameOf() or LinkOf(), unlike
    // the window natives added next, which receive it.
    for (const PageMessagePortNative& entry : PageMessagePortNatives()) {
      natives
          ->Set(context, V8String(isolate, entry.name),
                v8::Function::New(context, entry.callback).ToLocalChecked())
          .Check();
    }
    AddWindowNatives(context, natives, data);
    return natives;
  }

 private:
  // The frame, or null when the document has gone (the call then does nothing).
  static RenderFrame* FrameOf(const Info& info) {
    // Reads the link afresh on each call. The result is null from the moment ReleaseContext() has
    // cleared the link, even if the frame itself lives on with a new document.
    return static_cast<RenderFrame::NativeLink*>(info.Data().As<v8::External>()->Value())->frame;
  }
  static mojom::RendererHost* Host() { return RenderThread::Get()->host(); }
  static int Arg(const Info& info, int index) {
    // A missing argument reads as undefined and becomes 0, as does a value whose conversion
    // throws. Callers that need a range clamp the result themselves.
    return info[index]->Int32Value(info.GetIsolate()->GetCurrentContext()).FromMaybe(0);
  }

  static void Log(const Info& info) {
    RenderFrame* frame = FrameOf(info);
    if (!frame)
      return;
    v8::Isolate* isolate = info.GetIsolate();
    mojom::ConsoleMessage message;
    // Clamped to the four levels 0 to 3, so a 7 from script is sent as 3 and a -1 as 0.
    message.level = std::clamp(Arg(info, 0), 0, 3);
    message.message = Utf16(isolate, info[1]);
    message.line = Arg(info, 2);
    message.source = Utf16(isolate, info[3]);
    Host()->AddConsoleMessage(frame->routing_id(), message);
  }
  static void Title(const Info& info) {
    if (RenderFrame* frame = FrameOf(info))
      Host()->UpdateTitle(frame->routing_id(), Utf16(info.GetIsolate(), info[0]));
  }
  static void Navigate(const Info& info) {
    if (RenderFrame* frame = FrameOf(info)) {
      Host()->BeginNavigation(frame->routing_id(), Utf8(info.GetIsolate(), info[0]),
                              info[1]->BooleanValue(info.GetIsolate()),
                              info[2]->BooleanValue(info.GetIsolate()));
    }
  }
  static void SameDocument(const Info& info) {
    RenderFrame* frame = FrameOf(info);
    if (!frame)
      return;
    // Updates the frame's own URL before the main process is told. The document, its contexts and
    // its origin serial stay as they are, in contrast to CommitNavigation().
    frame->url_ = Utf8(info.GetIsolate(), info[0]);
    Host()->DidNavigateSameDocument(frame->routing_id(), frame->url_,
                                    info[1]->BooleanValue(info.GetIsolate()));
  }
  static void Resolve(const Info& info) {
    v8::Isolate* isolate = info.GetIsolate();
    // Needs no frame, so it still answers after the document has gone. An invalid result is handed
    // to script as null, which keeps it apart from a valid URL's text.
    const url::Url resolved = url::Url(Utf8(isolate, info[0])).Resolve(Utf8(isolate, info[1]));
    if (resolved.is_valid())
      info.GetReturnValue().Set(V8String(isolate, resolved.href()));
    else
      info.GetReturnValue().SetNull();
  }
  static void UrlPart(const Info& info) {
    v8::Isolate* isolate = info.GetIsolate();
    const url::Url parsed(Utf8(isolate, info[0]));
    const std::string part = Utf8(isolate, info[1]);
    std::string value;
    // A negative port means that the URL states none, and it becomes an empty text. For a URL with
    // port 8080, "port" gives "8080" and "host" gives the host name followed by ":8080"; without a
    // port, "host" is the bare host name.
    const std::string port = parsed.port() >= 0 ? std::to_string(parsed.port()) : std::string();
    if (part == "protocol")
      value = parsed.scheme() + ":";
    else if (part == "hostname")
      value = parsed.host();
    else if (part == "port")
      value = port;
    else if (part == "host")
      value = parsed.host() + (port.empty() ? "" : ":" + port);
    else if (part == "pathname")
      value = parsed.path();
    else if (part == "search")
      value = parsed.has_query() && !parsed.query().empty() ? "?" + parsed.query() : "";
    else if (part == "hash")
      value = parsed.has_fragment() && !parsed.fragment().empty() ? "#" + parsed.fragment() : "";
    else if (part == "origin")
      value = parsed.GetOrigin().Serialize();
    // A part name that matches none of the cases gives an empty string, not null. The same holds
    // for a search or hash that is present but empty, so a lone "?" reads as no search.
    info.GetReturnValue().Set(V8String(isolate, value));
  }
  static void HistoryGo(const Info& info) {
    if (RenderFrame* frame = FrameOf(info))
      Host()->GoToOffset(frame->routing_id(), Arg(info, 0));
  }
  static void HistoryLength(const Info& info) {
    RenderFrame* frame = FrameOf(info);
    // A document that has gone reports a length of 1. The callback writes into this local through
    // a raw pointer, so the host call has to answer before it returns; the other natives here that
    // pass the address of a local rely on the same.
    int32_t length = 1;
    if (frame) {
      Host()->GetHistoryLength(
          frame->routing_id(),
          base::BindOnce([](int32_t* out, int32_t value) { *out = value; }, &length));
    }
    info.GetReturnValue().Set(length);
  }
  static void Dialog(const Info& info) {
    RenderFrame* frame = FrameOf(info);
    if (!frame)
      return;
    v8::Isolate* isolate = info.GetIsolate();
    // Clamped before the cast, so an arbitrary number from script still becomes an enumerator
    // between 0 and 2.
    const auto kind = static_cast<mojom::DialogKind>(std::clamp(Arg(info, 0), 0, 2));
    bool success = false;
    std::u16string input;
    Host()->RunScriptDialog(frame->routing_id(), kind, Utf16(isolate, info[1]),
                            Utf16(isolate, info[2]),
                            base::BindOnce(
                                [](bool* success_out, std::u16string* input_out, bool success,
                                   const std::u16string& input) {
                                  *success_out = success;
                                  *input_out = input;
                                },
                                &success, &input));
    // A prompt answers with text or null, the other kinds with a boolean. A prompt accepted with
    // nothing typed gives an empty string, which script can tell from the null of a dismissed one.
    if (kind == mojom::DialogKind::kPrompt) {
      if (success) {
        info.GetReturnValue().Set(
            v8::String::NewFromTwoByte(isolate, reinterpret_cast<const uint16_t*>(input.data()),
                                       v8::NewStringType::kNormal, static_cast<int>(input.size()))
                .ToLocalChecked());
      } else {
        info.GetReturnValue().SetNull();
      }
      return;
    }
    info.GetReturnValue().Set(success);
  }
  // fetch(url, initiator type): the resource's text, or null when it does not load.
  static void Fetch(const Info& info) {
    RenderFrame* frame = FrameOf(info);
    if (!frame)
      return;
    v8::Isolate* isolate = info.GetIsolate();
    const std::string url = Utf8(isolate, info[0]);
    // The timing covers the host call from start to end and is recorded for failed loads as well.
    // A missing or non-string initiator type is entered as "other".
    ResourceTiming timing;
    timing.url = url;
    timing.initiator_type = info[1]->IsString() ? Utf8(isolate, info[1]) : "other";
    timing.start = base::TimeTicks::Now();
    mojom::FetchedResource resource;
    Host()->FetchResource(frame->routing_id(), url,
                          base::BindOnce([](mojom::FetchedResource* out,
                                            const mojom::FetchedResource& in) { *out = in; },
                                         &resource));
    timing.end = base::TimeTicks::Now();
    timing.body_size = resource.body.size();
    // A network failure is recorded with status 0, because no HTTP status belongs to it. A 404
    // without a network error keeps 404 in the timing, while script gets null for it below.
    timing.status = resource.net_error == 0 ? resource.http_status : 0;
    frame->document_timing_.AddResource(std::move(timing));
    // Statuses from 400 up count as not loaded even if a body came with them; that body's size is
    // already in the timing.
    if (resource.net_error != 0 || resource.http_status >= 400) {
      info.GetReturnValue().SetNull();
      return;
    }
    info.GetReturnValue().Set(V8String(isolate, renderer::DecodeToUtf8(resource.body, "")));
  }
  static void Run(const Info& info) {
    RenderFrame* frame = FrameOf(info);
    if (!frame)
      return;
    v8::Isolate* isolate = info.GetIsolate();
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    // Catches what the script throws here, so that it does not surface as an exception in the DOM
    // script that asked for the run. It goes to the reportError hook of the same world instead.
    v8::TryCatch try_catch(isolate);
    v8::ScriptOrigin origin(isolate, info[1], std::max(0, Arg(info, 2) - 1));
    v8::Local<v8::String> source;
    v8::Local<v8::Script> script;
    if (!info[0]->ToString(context).ToLocal(&source) ||
        !v8::Script::Compile(context, source, &origin).ToLocal(&script) ||
        script->Run(context).IsEmpty()) {
      // After termination V8 is unwinding and no hook could run, so nothing is reported.
      if (try_catch.HasTerminated())
        return;
      v8::Local<v8::Message> message = try_catch.Message();
      const int line = message.IsEmpty() ? 0 : message->GetLineNumber(context).FromMaybe(0);
      v8::Local<v8::Value> exception = try_catch.Exception();
      // The exception and line are read first, because Reset() drops them from the catcher, and
      // the hook then starts with no exception pending.
      try_catch.Reset();
      // What another origin's script throws is that origin's: the page learns only that it threw.
      const url::Url script_url(Utf8(isolate, info[1]));
      // Muting applies to http and https scripts whose origin differs from the frame's. A frame
      // with an opaque origin reports "null", which equals no such origin, so these scripts are
      // muted there too.
      const bool muted =
          script_url.SchemeIsHTTPOrHTTPS() && script_url.GetOrigin().Serialize() != frame->origin();
      frame->CallWorldHook(
          LinkOf(info)->world_id, "reportError",
          {exception, info[1], v8::Integer::New(isolate, line), v8::Boolean::New(isolate, muted)});
    }
  }
  static void Timer(const Info& info) {
    RenderFrame* frame = FrameOf(info);
    if (!frame)
      return;
    const int id = Arg(info, 0);
    // A negative delay becomes 0. Even then the timer fires from a posted task, not inside the
    // call that set it.
    const int delay = std::max(0, Arg(info, 1));
    // Through the link: the timer fires in the world that set it, while its document lives.
    RenderThread::Get()->task_runner()->PostDelayedTask(
        FROM_HERE,
        base::BindOnce(
            [](RenderFrame::NativeLink* link, int id) {
              // Only the id travels with the task; the script's timer function stays on the script
              // side and is found again by the fireTimer hook.
              CallLater(link, "fireTimer", [id](v8::Isolate* isolate) {
                return std::vector<v8::Local<v8::Value>>{v8::Integer::New(isolate, id)};
              });
            },
            LinkOf(info), id),
        base::Milliseconds(delay));
  }
  static void CreateFrame(const Info& info) {
    RenderFrame* frame = FrameOf(info);
    // Set first, so that the early returns below hand script 0, which stands for "no frame made".
    // A real frame has a positive routing id.
    info.GetReturnValue().Set(0);
    if (!frame)
      return;
    v8::Isolate* isolate = info.GetIsolate();
    const std::string name = Utf8(isolate, info[0]);
    mojom::ChildFrame made;
    Host()->CreateChildFrame(
        frame->routing_id(), name, info[2]->BooleanValue(isolate),
        base::BindOnce([](mojom::ChildFrame* out, const mojom::ChildFrame& child) { *out = child; },
                       &made));
    const int child_routing_id = made.routing_id;
    // The main process decides whether the frame may exist. A zero or negative id means that it
    // made none, so no frame object is created on this side either.
    if (child_routing_id <= 0)
      return;
    // Session history's document for the frame comes before its own src.
    const std::string src = made.history_url.empty() ? Utf8(isolate, info[1]) : made.history_url;
    RenderFrame* child =
        RenderThread::Get()->AddChildFrame(child_routing_id, made.frame_tree_node_id, frame, name);
    // Done before a document is put into the child, because ScriptChildren() leaves fenced frames
    // out and script could otherwise count this one for a moment.
    child->set_fenced(info[2]->BooleanValue(isolate));
    // Without a usable URL the child gets its empty document at once, within this call, so its
    // window is ready when script receives the id. With one, the document comes later through
    // CommitNavigation() or, if the navigation fails to commit, through
    // NavigationEndedWithoutCommit().
    if (src.empty() || !url::Url(src).is_valid()) {
      child->CommitInitialDocument();
    } else {
      // Marked before the navigation begins, so the parent's MaybeFinishLoad() waits for this
      // child whatever the order in which the answer arrives.
      child->awaiting_commit_ = true;
      Host()->BeginChildNavigation(child_routing_id, src);
    }
    info.GetReturnValue().Set(child_routing_id);
  }
  static void NavigateFrame(const Info& info) {
    RenderFrame* frame = FrameOf(info);
    RenderFrame* child = frame ? RenderThread::Get()->FindFrame(Arg(info, 0)) : nullptr;
    // Ids come from script, so a frame is accepted only if it is a direct child of the caller's.
    // An id of some other frame in the process is ignored, as is one that no longer exists.
    if (!child || child->parent() != frame)
      return;
    // Holds back the parent's load, if it has not fired yet, until the child commits or the
    // navigation ends without a commit.
    child->awaiting_commit_ = true;
    // As the parent's request: where the child may go depends on the document that asked.
    Host()->NavigateWindow(frame->routing_id(), child->frame_tree_node_id(),
                           Utf8(info.GetIsolate(), info[1]), false, false);
  }
  static void DetachFrame(const Info& info) {
    RenderFrame* frame = FrameOf(info);
    RenderFrame* child = frame ? RenderThread::Get()->FindFrame(Arg(info, 0)) : nullptr;
    if (!child || child->parent() != frame)
      return;
    // Copied out before RemoveFrame(), after which the child pointer must not be used.
    const int routing_id = child->routing_id();
    RenderThread::Get()->RemoveFrame(routing_id);
    Host()->FrameDetached(routing_id);
    // The removed child may have been the last one that the parent's load was waiting for. No
    // later event would check again, so the check is made here.
    frame->MaybeFinishLoad();
  }
  // `frame`'s window in the caller's world, as the caller's script reaches it
  // (window_natives.h).
  static v8::Local<v8::Value> GlobalOf(const Info& info, RenderFrame* frame) {
    // FrameOf(info) is the frame that asks and `frame` the one whose window is wanted. `frame` may
    // be null, as FrameWindow() passes it for an id that is no child of the caller.
    return WindowValueFor(info.GetIsolate(), FrameOf(info), frame, LinkOf(info)->world_id);
  }
  static void FrameWindow(const Info& info) {
    RenderFrame* frame = FrameOf(info);
    RenderFrame* child = frame ? RenderThread::Get()->FindFrame(Arg(info, 0)) : nullptr;
    info.GetReturnValue().Set(GlobalOf(info, child && child->parent() == frame ? child : nullptr));
  }
  static void Relative(const Info& info) {
    RenderFrame* frame = FrameOf(info);
    v8::Isolate* isolate = info.GetIsolate();
    if (!frame) {
      info.GetReturnValue().SetNull();
      return;
    }
    const std::string key = Utf8(isolate, info[0]);
    if (key == "parent") {
      // A frame with no parent that script may see is its own parent, as window.parent is in a
      // top-level window.
      info.GetReturnValue().Set(
          GlobalOf(info, frame->script_parent() ? frame->script_parent() : frame));
    } else if (key == "top") {
      info.GetReturnValue().Set(GlobalOf(info, frame->ScriptTop()));
    } else if (key == "length") {
      // Counts through ScriptChildren(), so fenced frames do not show up in the number.
      info.GetReturnValue().Set(static_cast<uint32_t>(frame->ScriptChildren().size()));
    } else if (key == "frameElement") {
      info.GetReturnValue().Set(FrameElementOf(isolate, frame, LinkOf(info)->world_id));
    } else {
      info.GetReturnValue().SetNull();
    }
  }
  // The parent document's element that holds `frame`; null for a main frame, and for a parent of
  // another origin.
  static v8::Local<v8::Value> FrameElementOf(v8::Isolate* isolate,
                                             RenderFrame* frame,
                                             int world_id) {
    RenderFrame* parent = frame->script_parent();
    // Compared by OriginKey() and not by origin(): two unrelated opaque documents both have the
    // origin "null", but their keys differ by serial. The last test also has a side effect: it
    // makes the isolated world in the parent if that is missing, so the hook below has a world to
    // run in.
    if (!parent || parent->OriginKey() != frame->OriginKey() ||
        parent->GetScriptContextFromWorldId(world_id).IsEmpty()) {
      return v8::Null(isolate);
    }
    v8::Local<v8::Value> element;
    // The parent finds the element by the child's routing id, the same number that createFrame
    // returned to its script.
    if (!parent
             ->CallWorldHook(world_id, "frameElementOf",
                             {v8::Integer::New(isolate, frame->routing_id())})
             .ToLocal(&element)) {
      return v8::Null(isolate);
    }
    return element;
  }
  static void UnloadHandlers(const Info& info) {
    if (RenderFrame* frame = FrameOf(info)) {
      v8::Isolate* isolate = info.GetIsolate();
      Host()->UpdateUnloadHandlers(frame->routing_id(), info[0]->BooleanValue(isolate),
                                   info[1]->BooleanValue(isolate));
    }
  }
  // storage(kind, operation, index, key, value): [status, number, text] of the main process's
  // answer (mojom::StorageAnswer) for the frame's localStorage (kind 0) or sessionStorage (1).
  static void Storage(const Info& info) {
    v8::Isolate* isolate = info.GetIsolate();
    // If the document has gone, no call is made and script receives the fields of a default
    // StorageAnswer, in the same three-part shape as a real answer.
    mojom::StorageAnswer answer;
    if (RenderFrame* frame = FrameOf(info)) {
      mojom::StorageRequest request;
      request.kind = Arg(info, 0) == 1 ? mojom::StorageKind::kSession : mojom::StorageKind::kLocal;
      // The cast needs a value within the enum, so the number is clamped from 0 to kClear, which
      // therefore has to remain the highest operation. A kind other than 1 is read as local
      // storage.
      request.operation = static_cast<mojom::StorageOperation>(
          std::clamp(Arg(info, 1), 0, static_cast<int>(mojom::StorageOperation::kClear)));
      request.index = Arg(info, 2);
      request.key = Utf16(isolate, info[3]);
      request.value = Utf16(isolate, info[4]);
      Host()->StorageCall(frame->routing_id(), request,
                          base::BindOnce([](mojom::StorageAnswer* out,
                                            const mojom::StorageAnswer& answer) { *out = answer; },
                                         &answer));
    }
    v8::Local<v8::Value> parts[] = {
        v8::Integer::New(isolate, static_cast<int32_t>(answer.status)),
        v8::Integer::New(isolate, answer.number),
        v8::String::NewFromTwoByte(isolate, reinterpret_cast<const uint16_t*>(answer.text.data()),
                                   v8::NewStringType::kNormal, static_cast<int>(answer.text.size()))
            .ToLocalChecked(),
    };
    info.GetReturnValue().Set(v8::Array::New(isolate, parts, std::size(parts)));
  }
  static void Close(const Info& info) {
    // Acts for a main frame alone; a sub-frame's close() is dropped without an error.
    if (RenderFrame* frame = FrameOf(info); frame && !frame->parent())
      Host()->RequestClose(frame->routing_id());
  }
  static void UserAgent(const Info& info) {
    RenderFrame* frame = FrameOf(info);
    info.GetReturnValue().Set(V8String(info.GetIsolate(), frame ? frame->user_agent() : ""));
  }
  static void FrameName(const Info& info) {
    RenderFrame* frame = FrameOf(info);
    info.GetReturnValue().Set(V8String(info.GetIsolate(), frame ? frame->name() : ""));
  }

  // Answers of the main process that come later reach the document through its link: a document
  // that went meanwhile gets nothing.
  static RenderFrame::NativeLink* LinkOf(const Info& info) {
    return static_cast<RenderFrame::NativeLink*>(info.Data().As<v8::External>()->Value());
  }
  static void CallLater(
      RenderFrame::NativeLink* link,
      const char* hook,
      const std::function<std::vector<v8::Local<v8::Value>>(v8::Isolate*)>& arguments) {
    // Common path for answers and timers that arrive outside a script call. The link may have lost
    // its document since, or its world may have no context; in both cases the answer is dropped,
    // and no world is created for it.
    if (!link->frame)
      return;
    v8::Isolate* isolate = RenderThread::Get()->isolate();
    // A task or reply starts with no handle scope and no entered context, so both are set up here.
    // Arguments come as a function for that reason: the handles it makes need this scope and
    // context to be in place.
    v8::HandleScope handle_scope(isolate);
    v8::Local<v8::Context> context = link->frame->GetExistingScriptContext(link->world_id);
    if (context.IsEmpty())
      return;
    v8::Context::Scope context_scope(context);
    RenderFrame* frame = link->frame;
    // The hook may run page code that removes the frame, so the frame is reached again only if the
    // weak pointer still holds. AfterScript() then pumps the script engine, as the other paths
    // into script do.
    base::WeakPtr<RenderFrame> alive = frame->weak_factory_.GetWeakPtr();
    frame->CallWorldHook(link->world_id, hook, arguments(isolate));
    if (alive)
      frame->AfterScript();
  }

  static void Fullscreen(const Info& info) {
    RenderFrame* frame = FrameOf(info);
    if (!frame)
      return;
    v8::Isolate* isolate = info.GetIsolate();
    // Leaving takes no answer. Entering binds the link and not the frame, because the document may
    // be replaced before the answer comes.
    if (!info[0]->BooleanValue(isolate)) {
      Host()->ExitFullscreen(frame->routing_id());
      return;
    }
    Host()->EnterFullscreen(frame->routing_id(), info[1]->BooleanValue(isolate), -1,
                            base::BindOnce(
                                [](RenderFrame::NativeLink* link, bool allowed) {
                                  if (allowed)
                                    return;  // The outcome follows as visual properties.
                                  CallLater(link, "fullscreenChanged", [](v8::Isolate* isolate) {
                                    return std::vector<v8::Local<v8::Value>>{v8::False(isolate)};
                                  });
                                },
                                LinkOf(info)));
  }
  static void PointerLock(const Info& info) {
    RenderFrame* frame = FrameOf(info);
    if (!frame)
      return;
    v8::Isolate* isolate = info.GetIsolate();
    if (info[0]->BooleanValue(isolate))
      Host()->RequestPointerLock(frame->routing_id(), info[1]->BooleanValue(isolate), false);
    else
      Host()->UnlockPointer(frame->routing_id());
  }
  static void KeyboardLock(const Info& info) {
    RenderFrame* frame = FrameOf(info);
    if (!frame)
      return;
    v8::Isolate* isolate = info.GetIsolate();
    if (info[0]->BooleanValue(isolate))
      Host()->RequestKeyboardLock(frame->routing_id(), info[1]->BooleanValue(isolate));
    else
      Host()->CancelKeyboardLock(frame->routing_id());
  }
  // (user gesture of the calling script): focus() of the frame's window. From script of its own
  // page the page's window comes forward; from another page's, which reached this window
  // directly, the main process decides as for any window of another page. A sub-frame's focus()
  // does nothing.
  static void Activate(const Info& info) {
    RenderFrame* frame = FrameOf(info);
    if (!frame || frame->parent())
      return;
    // Climbs from the calling script's frame to its main frame, so a call from a sub-frame of the
    // same page counts as the page's own. With no calling frame at all, the request is treated in
    // the same way.
    RenderFrame* caller = IncumbentFrame(info.GetIsolate());
    while (caller && caller->parent())
      caller = caller->parent();
    if (!caller || caller == frame) {
      Host()->RequestActivate(frame->routing_id());
      return;
    }
    // Names the frame that really called, not the main frame found by the climb, along with the
    // target and the user gesture, so the main process has the true requester to judge.
    Host()->FocusWindow(IncumbentFrame(info.GetIsolate())->routing_id(),
                        frame->frame_tree_node_id(), info[0]->BooleanValue(info.GetIsolate()));
  }
  // (number or undefined): the document's application badge; the script has checked the number.
  static void SetBadge(const Info& info) {
    RenderFrame* frame = FrameOf(info);
    if (!frame)
      return;
    // For an argument that is no number the default BadgeValue is sent. The cast below needs a
    // non-negative value that fits, which the script's own check has to provide.
    BadgeValue value;
    if (info[0]->IsNumber()) {
      value.kind = BadgeValue::Kind::kNumber;
      value.number = static_cast<uint64_t>(info[0].As<v8::Number>()->Value());
    }
    frame->GetBadgeService()->SetBadge(value);
  }
  static void ClearBadge(const Info& info) {
    if (RenderFrame* frame = FrameOf(info))
      frame->GetBadgeService()->ClearBadge();
  }
  static void Print(const Info& info) {
    if (RenderFrame* frame = FrameOf(info))
      frame->GetPrintManagerHost()->ScriptedPrint();
  }
  static void MediaAccess(const Info& info) {
    RenderFrame* frame = FrameOf(info);
    if (!frame)
      return;
    v8::Isolate* isolate = info.GetIsolate();
    // Chosen by the script and returned with the answer, so that the mediaAccessResult hook can
    // match it to its request while several are open.
    const int id = Arg(info, 0);
    mojom::MediaAccessParams params;
    // getDisplayMedia() asks for the display's kinds, getUserMedia() for the devices'.
    const bool display = info[4]->BooleanValue(isolate);
    // A kind that was not asked for is sent as 0. Audio alone from getUserMedia() gives 1 and 0;
    // audio and video from getDisplayMedia() give 8 and 7.
    params.audio_type = info[1]->BooleanValue(isolate) ? (display ? 8 : 1) : 0;
    params.video_type = info[2]->BooleanValue(isolate) ? (display ? 7 : 2) : 0;
    params.user_gesture = info[3]->BooleanValue(isolate);
    Host()->RequestMediaAccess(
        frame->routing_id(), params,
        base::BindOnce(
            [](RenderFrame::NativeLink* link, int id, const mojom::MediaAccessAnswer& answer) {
              // Capturing by reference is fine here because CallLater() calls the function before
              // it returns; the captures would dangle if the function were kept for later.
              CallLater(link, "mediaAccessResult", [&](v8::Isolate* isolate) {
                return std::vector<v8::Local<v8::Value>>{
                    v8::Integer::New(isolate, id), v8::Integer::New(isolate, answer.result),
                    TextArray(isolate, answer.devices), TextArray(isolate, answer.capture_handles)};
              });
            },
            LinkOf(info), id));
  }
  // (kind): the PermissionStatus of the document's permission of that PermissionType.
  static void QueryPermission(const Info& info) {
    RenderFrame* frame = FrameOf(info);
    int32_t status = 1;
    if (frame) {
      Host()->QueryPermissionStatus(
          frame->routing_id(), Arg(info, 0),
          base::BindOnce([](int32_t* out, int32_t value) { *out = value; }, &status));
    }
    info.GetReturnValue().Set(status);
  }
  static void IsMainFrame(const Info& info) {
    RenderFrame* frame = FrameOf(info);
    info.GetReturnValue().Set(frame && !frame->parent());
  }
  // (text): whether it names a URL whose origin a page can be permitted by.
  static void IsTupleOrigin(const Info& info) {
    // An invalid URL and one with an opaque origin both give false. No frame is needed, so the
    // answer does not depend on the document.
    const url::Url url(Utf8(info.GetIsolate(), info[0]));
    info.GetReturnValue().Set(url.is_valid() && !url.GetOrigin().opaque());
  }
  // isSameOrigin(url): whether what `url` serves is the document's own origin's to read. An
  // opaque origin owns no URL, and a data: URL's bytes are whoever holds them.
  static void IsSameOrigin(const Info& info) {
    RenderFrame* frame = FrameOf(info);
    const url::Url url(Utf8(info.GetIsolate(), info[0]));
    // With no document there is no origin to compare with, so the answer is false even for a data:
    // URL.
    if (!frame || !url.is_valid()) {
      info.GetReturnValue().Set(false);
      return;
    }
    const url::Origin origin = url.GetOrigin();
    // The opaque test comes before the comparison because an opaque origin serializes as "null":
    // without it, an opaque document would match every URL of opaque origin.
    info.GetReturnValue().Set(url.SchemeIs(url::kDataScheme) ||
                              (!origin.opaque() && origin.Serialize() == frame->origin()));
  }
  // (exposeOrigin, handle, permitted origins): the script checked them.
  static void SetCaptureHandleConfig(const Info& info) {
    RenderFrame* frame = FrameOf(info);
    if (!frame)
      return;
    v8::Isolate* isolate = info.GetIsolate();
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    mojom::CaptureHandleConfigParams config;
    config.expose_origin = info[0]->BooleanValue(isolate);
    config.capture_handle = Utf16(isolate, info[1]);
    if (info[2]->IsArray()) {
      v8::Local<v8::Array> origins = info[2].As<v8::Array>();
      for (uint32_t i = 0; i < origins->Length(); ++i) {
        v8::Local<v8::Value> origin;
        // An element whose read throws is skipped, and the rest of the list still goes out.
        if (origins->Get(context, i).ToLocal(&origin))
          config.permitted_origins.push_back(Utf8(isolate, origin));
      }
    }
    Host()->SetCaptureHandleConfig(frame->routing_id(), config);
  }
  static void FileChooser(const Info& info) {
    RenderFrame* frame = FrameOf(info);
    if (!frame)
      return;
    v8::Isolate* isolate = info.GetIsolate();
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    const int id = Arg(info, 0);
    mojom::FileChooserRequest request;
    request.mode = Arg(info, 1);
    if (info[2]->IsArray()) {
      v8::Local<v8::Array> accept = info[2].As<v8::Array>();
      for (uint32_t i = 0; i < accept->Length(); ++i) {
        v8::Local<v8::Value> item;
        if (accept->Get(context, i).ToLocal(&item))
          request.accept_types.push_back(Utf16(isolate, item));
      }
    }
    // The accept types and title are read before the request leaves, while the arguments of this
    // call still exist; the reply has just the id and the link.
    request.title = Utf16(isolate, info[3]);
    Host()->RunFileChooser(frame->routing_id(), request,
                           base::BindOnce(
                               [](RenderFrame::NativeLink* link, int id, bool selected,
                                  const std::vector<std::string>& files) {
                                 CallLater(link, "fileChooserResult", [&](v8::Isolate* isolate) {
                                   return std::vector<v8::Local<v8::Value>>{
                                       v8::Integer::New(isolate, id),
                                       v8::Boolean::New(isolate, selected),
                                       TextArray(isolate, files)};
                                 });
                               },
                               LinkOf(info), id));
  }
  static void DraggableRegions(const Info& info) {
    RenderFrame* frame = FrameOf(info);
    if (!frame || !info[0]->IsArray())
      return;
    v8::Isolate* isolate = info.GetIsolate();
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    v8::Local<v8::Array> list = info[0].As<v8::Array>();
    std::vector<DraggableRegionInfo> regions;
    // The list is flat, five numbers per region: a flag, x, y, width and height. The bound drops
    // an incomplete tail, so 12 numbers give two regions and the last 2 are ignored.
    for (uint32_t i = 0; i + 5 <= list->Length(); i += 5) {
      int32_t values[5] = {};
      for (uint32_t j = 0; j < 5; ++j) {
        v8::Local<v8::Value> item;
        if (list->Get(context, i + j).ToLocal(&item))
          values[j] = item->Int32Value(context).FromMaybe(0);
      }
      // Negative widths and heights become 0, while negative positions are kept. An entry that
      // could not be read or converted remains 0 from the initializer.
      regions.push_back(DraggableRegionInfo{
          values[0] != 0,
          gfx::Rect(values[1], values[2], std::max(0, values[3]), std::max(0, values[4]))});
    }
    // Observers are told even when the list is empty, which is how they learn that the regions are
    // gone.
    for (RenderFrameObserver& observer : frame->observers_)
      observer.DraggableRegionsChanged(regions);
  }
  static void MeaningfulLayoutReached(const Info& info) {
    RenderFrame* frame = FrameOf(info);
    if (!frame)
      return;
    // Clamped to 0 to 2 before the cast, since the number comes from script.
    const auto layout = static_cast<MeaningfulLayout>(std::clamp(Arg(info, 0), 0, 2));
    for (RenderFrameObserver& observer : frame->observers_)
      observer.DidMeaningfulLayout(layout);
  }

  static v8::Local<v8::Array> TextArray(v8::Isolate* isolate,
                                        const std::vector<std::string>& texts) {
    // Needs an entered context, which CallLater() provides for the replies that use this. The
    // array has its full length from the start and keeps the order of the texts.
    v8::Local<v8::Array> array = v8::Array::New(isolate, static_cast<int>(texts.size()));
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    for (uint32_t i = 0; i < texts.size(); ++i)
      array->Set(context, i, V8String(isolate, texts[i])).Check();
    return array;
  }
};

// Passes requests for associated interfaces on to the main process under the frame's routing id.
// The override would hide the base class's other GetInterface() overloads, so they are brought
// back by the using line; GetPrintManagerHost() calls one that takes a pointer to a remote.
class RenderFrame::RemoteInterfaces : public ipc::AssociatedInterfaceProvider {
 public:
  explicit RemoteInterfaces(RenderFrame* frame) : frame_(frame) {}

  void GetInterface(const std::string& name, ipc::EndpointHandle handle) override {
    frame_->thread_->host()->GetAssociatedInterface(frame_->routing_id_, name, std::move(handle));
  }
  using ipc::AssociatedInterfaceProvider::GetInterface;

 private:
  // A plain pointer suffices because the frame owns this object through remote_interfaces_.
  RenderFrame* const frame_;
};

// A new frame has no document yet: there is no tree or context until CommitNavigation() or
// CommitInitialDocument() installs one, and until then script calls return empty results.
RenderFrame::RenderFrame(RenderThread* thread,
                         int routing_id,
                         int frame_tree_node_id,
                         RenderFrame* parent,
                         std::string name,
                         bool hidden)
    : thread_(thread),
      routing_id_(routing_id),
      frame_tree_node_id_(frame_tree_node_id),
      parent_(parent),
      name_(std::move(name)),
      hidden_(hidden) {
  // The frame's DevTools agent exists before the embedder hears of the frame, so the embedder's
  // callback finds it in place.
  DevToolsFrameAgent::CreateFor(this);
  if (ContentRendererClient* client = RendererClient())
    client->RenderFrameCreated(this);
}

// static
RenderFrame::NativeLink* RenderFrame::LinkOfContext(v8::Local<v8::Context> context) {
  // Contexts that were not made for a frame may lack the slot, and reading a field that is not
  // there is an error, hence the count: slot n needs at least n + 1 fields. A released context has
  // the slot but holds null in it.
  if (context.IsEmpty() || context->GetNumberOfEmbedderDataFields() <= kFrameLinkSlot)
    return nullptr;
  return static_cast<NativeLink*>(context->GetAlignedPointerFromEmbedderData(kFrameLinkSlot));
}

RenderFrame::~RenderFrame() {
  // Done first, so that tasks already posted and callers that check a weak pointer see the frame
  // as gone during the callbacks that follow.
  weak_factory_.InvalidateWeakPtrs();
  // Runs while the observers are still attached, because each world's release is announced to
  // them.
  ReleaseContexts();
  for (RenderFrameObserver& observer : observers_) {
    // Cleared before the call, so an observer that outlives the frame holds no pointer to it, and
    // one that deletes itself in OnDestruct() is not touched afterwards.
    observer.render_frame_ = nullptr;
    observer.OnDestruct();
  }
  observers_.Clear();
}

ipc::AssociatedInterfaceProvider* RenderFrame::GetRemoteAssociatedInterfaces() {
  // Made on first use and kept. The frame owns it, so callers must not hold the pointer beyond the
  // frame's life.
  if (!remote_interfaces_)
    remote_interfaces_ = std::make_unique<RemoteInterfaces>(this);
  return remote_interfaces_.get();
}

void RenderFrame::GetBrowserInterface(const std::string& name, ipc::MessagePipeHandle pipe) {
  thread_->host()->GetBrowserInterface(routing_id_, name, std::move(pipe));
}

BadgeService* RenderFrame::GetBadgeService() {
  // The pipe is bound on first use, and later calls share it, so a page that sets no badge costs
  // no connection.
  if (!badge_service_)
    GetBrowserInterface(badge_service_.BindNewPipeAndPassReceiver());
  return badge_service_.get();
}

PrintManagerHost* RenderFrame::GetPrintManagerHost() {
  // Goes through the associated interfaces, unlike the badge service, which has a pipe of its own.
  if (!print_manager_host_)
    GetRemoteAssociatedInterfaces()->GetInterface(&print_manager_host_);
  return print_manager_host_.get();
}

void RenderFrame::AfterScript() {
  // To be called after script was run from outside V8, so that the work it left queued is carried
  // out.
  thread_->PumpScriptEngine();
}

v8::Local<v8::Context> RenderFrame::GetMainWorldContext() const {
  return GetExistingScriptContext(kMainWorldId);
}

v8::Local<v8::Context> RenderFrame::GetExistingScriptContext(int world_id) const {
  const World* world = FindWorld(world_id);
  // Looks up and does not create, so it fits callers such as CallLater() that must not bring a
  // world into being. The handle lives in the caller's handle scope, which therefore has to be
  // open.
  return world ? world->context.Get(thread_->isolate()) : v8::Local<v8::Context>();
}

const RenderFrame::World* RenderFrame::FindWorld(int world_id) const {
  const auto it = worlds_.find(world_id);
  // The pointer is good until that world is released. Code that runs script or observers in
  // between has to look it up again, as ReleaseContext() does.
  return it == worlds_.end() ? nullptr : &it->second;
}

std::vector<int> RenderFrame::GetWorldIds() const {
  // A copy, so the caller may create or release worlds while it goes through the ids.
  std::vector<int> ids;
  for (const auto& [id, world] : worlds_)
    ids.push_back(id);
  return ids;
}

void RenderFrame::SetIsolatedWorldInfo(int world_id, const IsolatedWorldInfo& info) {
  // The main world takes its settings from the document, so ids up to and including its own are
  // ignored. The security origin and eval policy are read when a world's context is created;
  // setting them later does not alter a context that already exists.
  if (world_id > kMainWorldId)
    world_infos_[world_id] = info;
}

const IsolatedWorldInfo* RenderFrame::GetIsolatedWorldInfo(int world_id) const {
  const auto it = world_infos_.find(world_id);
  return it == world_infos_.end() ? nullptr : &it->second;
}

v8::Local<v8::Context> RenderFrame::GetScriptContextFromWorldId(int world_id) {
  // Refuses while there is no document, so that no world is made which has no page to work on.
  if (world_id < kMainWorldId || !has_document_)
    return v8::Local<v8::Context>();
  // An isolated world is made on first demand. The main world is not: InstallDocument() makes it
  // with the document, and if it is missing here the result is empty.
  if (!FindWorld(world_id) && world_id != kMainWorldId && !CreateWorldContext(world_id))
    return v8::Local<v8::Context>();
  return GetExistingScriptContext(world_id);
}

// Runs a script for the embedder and returns its value, or empty if no context is available or the
// script fails. Errors go to the world's reportError hook and are not rethrown to the caller. The
// main world's id is accepted too, since only lower ids are refused.
v8::MaybeLocal<v8::Value> RenderFrame::ExecuteScriptInIsolatedWorld(int world_id,
                                                                    const std::string& source,
                                                                    const std::string& url) {
  v8::Isolate* isolate = thread_->isolate();
  // Frees the handles made on the way and lets just the result out, so the caller needs a handle
  // scope of its own.
  v8::EscapableHandleScope handle_scope(isolate);
  if (world_id < kMainWorldId)
    return v8::MaybeLocal<v8::Value>();
  v8::Local<v8::Context> context = GetScriptContextFromWorldId(world_id);
  if (context.IsEmpty())
    return v8::MaybeLocal<v8::Value>();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  v8::ScriptOrigin origin(isolate, V8String(isolate, url));
  v8::Local<v8::Script> script;
  v8::Local<v8::Value> result;
  if (!v8::Script::Compile(context, V8String(isolate, source), &origin).ToLocal(&script) ||
      !script->Run(context).ToLocal(&result)) {
    if (!try_catch.HasTerminated()) {
      v8::Local<v8::Message> message = try_catch.Message();
      const int line = message.IsEmpty() ? 0 : message->GetLineNumber(context).FromMaybe(0);
      v8::Local<v8::Value> exception = try_catch.Exception();
      try_catch.Reset();
      CallWorldHook(world_id, "reportError",
                    {exception, V8String(isolate, url), v8::Integer::New(isolate, line)});
    }
    return v8::MaybeLocal<v8::Value>();
  }
  return handle_scope.Escape(result);
}

void RenderFrame::ReleaseContexts() {
  // The main world's first, as it was made first; a world made while another was announced
  // going is released too.
  while (!worlds_.empty())
    ReleaseContext(worlds_.begin()->first);
  // Cleared last: while the releases are announced, the document still counts as present.
  has_document_ = false;
}

// Takes a world down in a fixed order: it announces the release while the context and link still
// work, ends what depends on the link, then cuts the link and drops the entry. An id without a
// world is ignored, so a repeated release is harmless.
void RenderFrame::ReleaseContext(int world_id) {
  const auto it = worlds_.find(world_id);
  if (it == worlds_.end())
    return;
  v8::Isolate* isolate = thread_->isolate();
  v8::HandleScope handle_scope(isolate);
  // This local handle keeps the context alive through the announcements and until the function
  // ends, even after the entry with its persistent handle is erased.
  v8::Local<v8::Context> context = it->second.context.Get(isolate);
  for (RenderFrameObserver& observer : observers_)
    observer.WillReleaseScriptContext(context, world_id);
  if (ContentRendererClient* client = RendererClient())
    client->WillReleaseScriptContext(this, context, world_id);
  ClosePagePortsOf(context);
  // Looked up again: the announcements may have made or released worlds.
  const auto world = worlds_.find(world_id);
  if (world == worlds_.end())
    return;
  // The workers are found by the link, so they are ended while the world still has it.
  if (world->second.link)
    TerminateDedicatedWorkersOf(world->second.link);
  // Script of another window may still hold this context's objects. With the slot and the link's
  // frame both null, neither LinkOfContext() nor the natives lead such script to the frame any
  // more.
  context->SetAlignedPointerInEmbedderData(kFrameLinkSlot, nullptr);
  if (world->second.link)
    world->second.link->frame = nullptr;
  worlds_.erase(world);
}

const std::string& RenderFrame::user_agent() const {
  // A child without a user agent of its own, as after CommitInitialDocument(), uses the nearest
  // ancestor's; a main frame without one returns an empty string.
  if (user_agent_.empty() && parent_)
    return parent_->user_agent();
  return user_agent_;
}

// Replaces the frame's document with a navigation's response. The fields of the new document are
// stored before InstallDocument(), because the main world's context is made there and takes its
// URL, origin and policy from them.
void RenderFrame::CommitNavigation(const mojom::CommitNavigationParams& params) {
  // The old document's unload handlers run before url_ and the origin change, so they still see
  // their own.
  if (has_document_)
    DispatchUnload();
  url_ = params.url;
  committed_origin_ = params.origin;
  // A new serial for each commit: reloading an opaque document gives it a key that differs from
  // the one before.
  origin_serial_ = NextOriginSerial();
  document_timing_.Start();
  user_agent_ = params.user_agent;
  web_prefs_.context_isolation = params.context_isolation;
  web_prefs_.node_integration = params.node_integration;
  web_prefs_.node_integration_in_sub_frames = params.node_integration_in_sub_frames;
  web_prefs_.node_integration_in_worker = params.node_integration_in_worker;
  web_prefs_.preload_script_path = params.preload_script_path;
  web_prefs_.preload_script_read = params.preload_script_read;
  web_prefs_.preload_script_source = params.preload_script_source;
  media_values_ = params.media;
  base_background_color_ = params.base_background_color;
  awaiting_commit_ = false;
  // Drops text that the old document wrote to replace itself. The task that was posted for it
  // finds nothing to install and returns.
  written_document_.clear();
  written_document_loading_ = false;
  // Sent before the new context exists, so the main process knows of the commit before it can
  // receive calls from the new document's scripts.
  thread_->host()->DidCommitNavigation(routing_id_, params.navigation_id, params.url);
  base::WeakPtr<RenderFrame> self = weak_factory_.GetWeakPtr();
  InstallDocument(DocumentFor(params));
  // InstallDocument() announces the new context to observers and the embedder, and their code may
  // remove this frame.
  if (!self)
    return;
  for (RenderFrameObserver& observer : observers_)
    observer.DidCommitNavigation();
  if (params.net_error != 0) {
    // An error page runs no page script and reports no load of its own.
    while (!parser_steps_.empty()) {
      // Places the nodes without calling the parserInserted hook, which is what would start
      // scripts and child frames.
      AppendParserStep(parser_steps_.front());
      parser_steps_.pop_front();
    }
    parsed_ = true;
    // Marks the load as fired without posting FireLoad(). A parent checks this flag in
    // MaybeFinishLoad(), so a child that failed to load does not hold it up.
    load_fired_ = true;
    if (parent_)
      parent_->MaybeFinishLoad();
    return;
  }
  RunParse();
}

void RenderFrame::UpdateMediaValues(const mojom::MediaValues& media) {
  // Equal values stop here, so repeated updates do not trigger needless media query notifications.
  if (media == media_values_)
    return;
  media_values_ = media;
  NotifyMediaValuesChanged(this);
}

// Gives the frame an empty about:blank document that did not come from a navigation, so no commit
// is reported to the main process. It serves children without a usable source and those whose
// first navigation came to nothing.
void RenderFrame::CommitInitialDocument() {
  url_ = url::kAboutBlankURL;
  // Cleared so that origin() is not answered by an earlier commit; with an about:blank URL the
  // origin is looked up at the parent.
  committed_origin_.clear();
  origin_serial_ = NextOriginSerial();
  document_timing_.Start();
  if (parent_) {
    // No navigation parameters exist to supply these values, so the parent's are copied before the
    // context is made.
    web_prefs_ = parent_->GetWebPreferences();
    media_values_ = parent_->media_values();
  }
  InstallDocument(renderer::ParseHtmlDocument(""));
  RunParse();
}

RenderFrame* RenderFrame::ScriptTop() {
  RenderFrame* top = this;
  // Follows script_parent() and not parent(), so the result is the top as script is meant to see
  // it, which need not be the frame tree's root.
  while (top->script_parent())
    top = top->script_parent();
  return top;
}

std::vector<RenderFrame*> RenderFrame::ScriptChildren() const {
  std::vector<RenderFrame*> children;
  for (RenderFrame* child : children_) {
    if (!child->fenced())
      children.push_back(child);
  }
  return children;
}

void RenderFrame::NavigationEndedWithoutCommit() {
  // Ignored unless a commit was expected, so a late or repeated notice does nothing.
  if (!awaiting_commit_)
    return;
  awaiting_commit_ = false;
  if (!has_document_) {
    // A frame that never had a document gets an empty one, and its load later tells the parent.
    // One that has a document keeps it, and the parent's load is checked again at once because
    // nothing else would trigger that.
    CommitInitialDocument();
    return;
  }
  if (parent_)
    parent_->MaybeFinishLoad();
}

// Swaps the old document for the parsed one and makes the main world, but places no node: the
// nodes are queued as parser steps for RunParse(). Callers must check that the frame still exists
// before they go on, as creating the context runs observers.
void RenderFrame::InstallDocument(std::unique_ptr<renderer::DomNode> document) {
  ReleaseContexts();
  // The children of the old document go with it.
  while (!children_.empty()) {
    const int child = children_.back()->routing_id();
    thread_->RemoveFrame(child);
  }
  parsed_ = false;
  load_fired_ = false;
  has_document_ = true;
  // Lets a RunParse() that is still on the stack for the previous document notice the change and
  // stop, instead of consuming this document's steps.
  ++document_serial_;
  tree_ = std::make_unique<renderer::NodeTree>();
  std::vector<renderer::NodeTree::ParserStep> steps;
  // Copies the nodes into the tree's own store without attaching them and lists where each one
  // belongs. The parsed document can be freed afterwards.
  tree_->ImportForParser(*document, renderer::NodeTree::kDocumentId, &steps);
  parser_steps_.assign(steps.begin(), steps.end());
  parsing_ = false;
  parser_script_ = 0;
  document_element_announced_ = false;
  reported_background_color_.reset();
  // Settled before the context is created, because CreateWorldContext() reads it. The entire
  // parsed document is searched, so a policy tag applies to scripts that stand before it as well.
  eval_allowed_ = DocumentAllowsEval(*document);
  CreateWorldContext(kMainWorldId);
}

bool RenderFrame::AppendParserStep(const renderer::NodeTree::ParserStep& step) {
  // Appends the node to its parent, with 0 as the sibling meaning the end. An earlier script may
  // have changed the tree so that the insertion is refused; the step then fails and RunParse()
  // goes on to the next.
  if (tree_->InsertBefore(step.parent, step.node, 0) !=
      renderer::NodeTree::InsertResult::kInserted) {
    return false;
  }
  // Announced once per document, for the first element placed directly under the document node. A
  // doctype or comment before it is not an element and does not count.
  if (!document_element_announced_ && step.parent == renderer::NodeTree::kDocumentId &&
      tree_->type(step.node) == renderer::NodeTree::kElementNode) {
    document_element_announced_ = true;
    for (RenderFrameObserver& observer : observers_)
      observer.DidCreateDocumentElement();
  }
  return true;
}

std::string RenderFrame::InsertStyleSheet(const std::string& css, StyleOrigin origin) {
  if (!tree_ || !has_document_)
    return std::string();
  // One counter for the whole process, so keys differ between frames too: the first sheet is
  // "inserted-style-sheet-1". An empty key tells the caller that nothing was inserted.
  static int next_key = 0;
  std::string key = "inserted-style-sheet-" + std::to_string(++next_key);
  tree_->InsertStyleSheet({key, css, origin == StyleOrigin::kUser});
  // Needed although no handle is used here: CallHook() lets its result escape into the caller's
  // scope, so there has to be one.
  v8::HandleScope handle_scope(thread_->isolate());
  CallHook("styleSheetsChanged", {});
  return key;
}

void RenderFrame::RemoveInsertedStyleSheet(const std::string& key) {
  // An unknown key, or one whose sheet went with an earlier document, changes nothing, and the
  // script is not told.
  if (!tree_ || !tree_->RemoveInsertedStyleSheet(key))
    return;
  v8::HandleScope handle_scope(thread_->isolate());
  CallHook("styleSheetsChanged", {});
}

// Decides by the state of loading what document.write() does: a script placed by the parser
// inserts at its own position, a call after load starts a replacement document, and a call in
// between is ignored. The outcome is returned so that the caller can tell these apart.
RenderFrame::WriteOutcome RenderFrame::DocumentWrite(const std::string& html) {
  if (parsing_ && parser_script_) {
    // Parsed in the place of the script's element; what it makes comes before what the parser
    // still has, and its scripts run as the parser reaches them.
    const int parent = tree_->parent(parser_script_);
    // The fragment is parsed as content of the script's parent, since the same markup yields other
    // nodes inside a table than inside a body. A script directly under the document, or one
    // without a parent, is treated as standing in a body.
    const std::string context = parent == renderer::NodeTree::kDocumentId || !parent
                                    ? std::string("body")
                                    : tree_->name(parent);
    renderer::DomNode fragment;
    fragment.children = renderer::ParseHtmlFragment(html, context.empty() ? "body" : context);
    std::vector<renderer::NodeTree::ParserStep> steps;
    tree_->ImportForParser(fragment, parent ? parent : renderer::NodeTree::kDocumentId, &steps);
    parser_steps_.insert(parser_steps_.begin(), steps.begin(), steps.end());
    return WriteOutcome::kInserted;
  }
  if (!load_fired_ || parsing_)
    return WriteOutcome::kIgnored;
  // The first write posts the replacement and later ones just add to the text, so writing "a", "b"
  // and "c" in one task gives one new document from "abc". The weak pointer cancels the task if
  // the frame goes first.
  if (written_document_.empty()) {
    thread_->task_runner()->PostTask(
        FROM_HERE, base::BindOnce([](RenderFrame* frame) { frame->ReplaceWithWrittenDocument(); },
                                  weak_factory_.GetWeakPtr()));
  }
  written_document_ += html;
  return WriteOutcome::kReplacing;
}

void RenderFrame::ReplaceWithWrittenDocument() {
  // Taken out of the member before the unload handlers run, so what they write starts a new text
  // and does not mix with this one.
  std::string html = std::move(written_document_);
  written_document_.clear();
  if (!has_document_ || html.empty())
    return;
  DispatchUnload();
  base::WeakPtr<RenderFrame> self = weak_factory_.GetWeakPtr();
  // The URL and origin serial are left as they were, so the written document keeps the identity of
  // the one that wrote it.
  InstallDocument(renderer::ParseHtmlDocument(html));
  if (!self)
    return;
  // Tells RunParse() and FireLoad() that no navigation belongs to this document: they then send
  // the main process neither the parsed nor the finished notice, nor icon URLs.
  written_document_loading_ = true;
  RunParse();
}

// Contexts with equal tokens may reach into each other directly. Documents of origin O share "O"
// in the main world, while world 5 gets "O world 5", so it matches world 5 of other same-origin
// frames but not the page. An origin set for the isolated world takes the place of O.
v8::Local<v8::Value> RenderFrame::SecurityTokenFor(int world_id) {
  v8::Isolate* isolate = thread_->isolate();
  const IsolatedWorldInfo* info = GetIsolatedWorldInfo(world_id);
  // An opaque origin reaches no window but its own document's (and its about:blank frames').
  std::string origin = OriginKey();
  if (world_id != kMainWorldId && info && !info->security_origin.empty())
    origin = info->security_origin;
  // OriginKey() adds a serial to opaque origins, so a bare "null" can come only from an isolated
  // world's settings. An empty result leaves the context with V8's default token, which no other
  // context shares.
  if (origin == "null")
    return v8::Local<v8::Value>();
  if (world_id != kMainWorldId)
    origin += " world " + std::to_string(world_id);
  // Tokens compare by identity: an internalized string is one object per text.
  return v8::String::NewFromUtf8(isolate, origin.c_str(), v8::NewStringType::kInternalized)
      .ToLocalChecked();
}

// Makes the context of one world and installs the script surface in it, then announces it. False
// means that the world is not usable: installation failed, or an observer or the embedder removed
// the frame or the world in the meantime.
bool RenderFrame::CreateWorldContext(int world_id) {
  v8::Isolate* isolate = thread_->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context =
      v8::Context::New(isolate, /*extensions=*/nullptr, thread_->GlobalTemplate());
  v8::Local<v8::Value> token = SecurityTokenFor(world_id);
  if (!token.IsEmpty())
    context->SetSecurityToken(token);
  // The entry and link are stored before script runs in the context, because the natives called
  // during installation already look for the frame through them.
  World& world = worlds_[world_id];
  world.context.Reset(isolate, context);
  world.link = thread_->NewNativeLink(this, world_id);
  v8::Context::Scope context_scope(context);
  context->SetAlignedPointerInEmbedderData(kFrameLinkSlot, world.link);

  v8::TryCatch try_catch(isolate);
  // The DOM script is compiled once without a context and bound to each new one. Its value has to
  // be a function, the installer that is called below; the checked conversion aborts if running it
  // fails.
  v8::Local<v8::Function> install = thread_->DomScript()
                                        ->BindToCurrentContext()
                                        ->Run(context)
                                        .ToLocalChecked()
                                        .As<v8::Function>();
  v8::Local<v8::Object> natives = DomNatives::Make(isolate, world.link);
  v8::Local<v8::Object> events;
  v8::Local<v8::Value> hooks;
  // Runs before the DOM script's installer because its result is handed to that as the last
  // argument. A failed isolated world is erased, so a later request can try again; a main world
  // keeps its entry without hooks, and hook calls on it return empty.
  if (!InstallEventScript(context, natives).ToLocal(&events)) {
    if (world_id != kMainWorldId) {
      world.link->frame = nullptr;
      worlds_.erase(world_id);
    }
    return false;
  }
  v8::Local<v8::Value> arguments[] = {natives, MakeDomTreeNatives(isolate, world.link),
                                      V8String(isolate, url_), v8::Integer::New(isolate, world_id),
                                      events};
  if (!install->Call(context, context->Global(), std::size(arguments), arguments).ToLocal(&hooks) ||
      !hooks->IsObject()) {
    LOG(ERROR) << "the document's script surface could not be installed in world " << world_id
               << ": " << Utf8(isolate, try_catch.Exception());
    if (world_id != kMainWorldId) {
      // Not announced: nothing knows of it yet.
      world.link->frame = nullptr;
      worlds_.erase(world_id);
    }
    return false;
  }
  // From here on CallWorldHook() can find this world's hooks. This comes before the web interfaces
  // and announcements, whose code may lead to hook calls.
  world.hooks.Reset(isolate, hooks.As<v8::Object>());
  InstallWebInterfaces(context, world.link, hooks.As<v8::Object>());
  // The main world follows the meta tag policies that InstallDocument() found. An isolated world
  // with no settings, or with an empty policy, may use eval even where the page may not.
  bool eval_allowed = eval_allowed_;
  if (world_id != kMainWorldId) {
    // An isolated world is not bound by the page's policy, only by its own.
    const IsolatedWorldInfo* info = GetIsolatedWorldInfo(world_id);
    eval_allowed = !info || info->content_security_policy.empty() ||
                   PolicyAllowsEval(info->content_security_policy);
  }
  if (!eval_allowed) {
    // Blocks eval() and new Function() in this context. Scripts that C++ compiles, as in Run() and
    // ExecuteScript(), are not affected.
    context->AllowCodeGenerationFromStrings(false);
    context->SetErrorMessageForCodeGenerationFromStrings(V8String(isolate, kEvalRefusedMessage));
  }
  base::WeakPtr<RenderFrame> self = weak_factory_.GetWeakPtr();
  if (world_id == kMainWorldId) {
    testing::InstallSandboxProbeIfAsked(context);
    // The window object is whole now: the embedder may add its own objects before page scripts.
    for (RenderFrameObserver& observer : observers_)
      observer.DidClearWindowObject();
  }
  for (RenderFrameObserver& observer : observers_)
    observer.DidCreateScriptContext(context, world_id);
  // Checked before the embedder is called with this frame, because one of the observers may have
  // removed it.
  if (!self)
    return false;
  if (ContentRendererClient* client = RendererClient())
    client->DidCreateScriptContext(this, context, world_id);
  // The embedder may have released the world again during its callback, so its presence is tested
  // and not assumed.
  return self && FindWorld(world_id);
}

// The frame whose document gives `frame`'s its origin: an empty or about:blank document has its
// parent's.
const RenderFrame* OriginOwnerOf(const RenderFrame* frame) {
  // An about:blank frame inside another about:blank frame of a page leads two steps up, to the
  // page. The walk ends at the first document with a URL of its own, or at the main frame even if
  // that is blank.
  while ((frame->url().empty() || frame->url() == url::kAboutBlankURL) && frame->parent())
    frame = frame->parent();
  return frame;
}

std::string RenderFrame::origin() const {
  // The origin that came with the commit wins over one derived from the URL, since the two can
  // differ. An opaque origin reads "null", which is fit for display and comparison with tuple
  // origins but does not identify the document; OriginKey() does.
  const RenderFrame* owner = OriginOwnerOf(this);
  if (!owner->committed_origin_.empty())
    return owner->committed_origin_;
  return url::Url(owner->url()).GetOrigin().Serialize();
}

std::string RenderFrame::OriginKey() const {
  const RenderFrame* owner = OriginOwnerOf(this);
  std::string origin = owner->origin();
  // An opaque document with serial 7 gets "null 7". Its about:blank children have the same owner
  // and so the same key, while another opaque document has another serial and does not match.
  if (origin == "null")
    origin += " " + std::to_string(owner->origin_serial_);
  return origin;
}

// Looks the hook up by name on each call, in the world's own context. A world whose installation
// failed has no hooks object and gives an empty function, as does a name that is missing or is no
// function.
v8::Local<v8::Function> RenderFrame::Hook(const World& world, const char* name) {
  v8::Isolate* isolate = thread_->isolate();
  v8::Local<v8::Context> context = world.context.Get(isolate);
  v8::Local<v8::Value> hook;
  if (world.hooks.IsEmpty() ||
      !world.hooks.Get(isolate)->Get(context, V8String(isolate, name)).ToLocal(&hook) ||
      !hook->IsFunction()) {
    return v8::Local<v8::Function>();
  }
  return hook.As<v8::Function>();
}

v8::MaybeLocal<v8::Value> RenderFrame::CallHook(const char* name,
                                                std::vector<v8::Local<v8::Value>> arguments) {
  // Shorthand for the main world. The caller needs an open handle scope, both for the arguments
  // and for the result that escapes into it.
  return CallWorldHook(kMainWorldId, name, std::move(arguments));
}

// Calls a script hook from C++. An empty result can mean a missing world or hook, a throw, or
// termination, and callers do not learn which. An exception stops here and is logged, so it does
// not reach the caller's own catcher.
v8::MaybeLocal<v8::Value> RenderFrame::CallWorldHook(int world_id,
                                                     const char* name,
                                                     std::vector<v8::Local<v8::Value>> arguments) {
  v8::Isolate* isolate = thread_->isolate();
  v8::EscapableHandleScope handle_scope(isolate);
  const World* world = FindWorld(world_id);
  if (!world)
    return v8::MaybeLocal<v8::Value>();
  v8::Local<v8::Context> context = world->context.Get(isolate);
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Function> hook = Hook(*world, name);
  if (hook.IsEmpty())
    return v8::MaybeLocal<v8::Value>();
  // Everything needed for the call is held in locals. The hook may release this world or destroy
  // the frame, and neither is touched after it returns; callers that go on using the frame must
  // check it themselves.
  v8::Local<v8::Object> receiver = world->hooks.Get(isolate);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> result;
  if (!hook->Call(context, receiver, static_cast<int>(arguments.size()), arguments.data())
           .ToLocal(&result)) {
    if (!try_catch.HasTerminated())
      LOG(WARNING) << "a page hook threw: " << Utf8(isolate, try_catch.Exception());
    return v8::MaybeLocal<v8::Value>();
  }
  return handle_scope.Escape(result);
}

// Places the queued nodes one by one and lets script react to the elements that matter, then
// finishes the parse and tries to finish the load. After each call that can run foreign code it
// stops if the frame has gone or the document has been replaced.
void RenderFrame::RunParse() {
  v8::Isolate* isolate = thread_->isolate();
  v8::HandleScope handle_scope(isolate);
  base::WeakPtr<RenderFrame> self = weak_factory_.GetWeakPtr();
  // If the document is replaced during the loop, the number goes from, say, 3 to 4. The queue then
  // belongs to the new document, which has a run of its own, so this one returns without touching
  // it.
  const int serial = document_serial_;
  parsing_ = true;
  while (!parser_steps_.empty()) {
    // Copied and taken off the queue before any script runs, because DocumentWrite() puts new
    // steps at the front while the script is executing.
    const renderer::NodeTree::ParserStep step = parser_steps_.front();
    parser_steps_.pop_front();
    if (!AppendParserStep(step))
      continue;
    if (!self || serial != document_serial_)
      return;
    // Only these elements ask something of the engine when they arrive.
    const std::string& name = tree_->name(step.node);
    if (name != "script" && name != "iframe" && name != "fencedframe" && name != "title" &&
        name != "link")
      continue;
    // Set for the length of the hook call and for script elements alone. DocumentWrite() reads it
    // to learn that the parser is waiting on this script and where its output belongs.
    parser_script_ = name == "script" ? step.node : 0;
    CallHook("parserInserted", {v8::Integer::New(isolate, step.node)});
    if (!self || serial != document_serial_)
      return;
    parser_script_ = 0;
  }
  parsing_ = false;
  // The finishParsing hook returns the page's icon URLs. They are kept until the parse has been
  // reported further down.
  v8::Local<v8::Value> icons;
  const bool ran = CallHook("finishParsing", {}).ToLocal(&icons);
  if (!self || serial != document_serial_)
    return;
  // Carries out what the scripts left queued before the document counts as parsed. A child frame
  // that finishes meanwhile finds parsed_ still false and cannot fire the load early.
  thread_->PumpScriptEngine();
  if (!self || serial != document_serial_)
    return;
  parsed_ = true;
  if (!written_document_loading_)
    thread_->host()->DocumentParsed(routing_id_);
  // Icons are reported for main frames alone and not for a document made by document.write(). An
  // empty list is not sent.
  if (ran && icons->IsArray() && !parent_ && !written_document_loading_) {
    v8::Local<v8::Array> list = icons.As<v8::Array>();
    std::vector<std::string> urls;
    for (uint32_t i = 0; i < list->Length(); ++i) {
      v8::Local<v8::Value> item;
      if (list->Get(GetMainWorldContext(), i).ToLocal(&item))
        urls.push_back(Utf8(isolate, item));
    }
    if (!urls.empty())
      thread_->host()->UpdateFaviconURLs(routing_id_, urls);
  }
  MaybeFinishLoad();
}

// Called whenever something that held the load back may have ended: the parse, a child's load or
// removal, or a navigation without a commit. It does nothing until the document is parsed and no
// child is pending, so extra calls do no harm.
void RenderFrame::MaybeFinishLoad() {
  if (!parsed_ || load_fired_ || !has_document_)
    return;
  for (RenderFrame* child : children_) {
    // A child that is navigating counts as pending even if its earlier document had loaded. With
    // children A loaded and B awaiting its commit, the parent waits until B's own load checks
    // again.
    if (child->awaiting_commit_ || !child->load_fired_)
      return;
  }
  // Set when the task is posted, not when it runs, so a second call in between cannot post another
  // load.
  load_fired_ = true;
  // After the task that parsed: a load listener sees a document that is complete.
  thread_->task_runner()->PostTask(
      FROM_HERE,
      base::BindOnce([](RenderFrame* frame) { frame->FireLoad(); }, weak_factory_.GetWeakPtr()));
}

void RenderFrame::FireLoad() {
  v8::Isolate* isolate = thread_->isolate();
  v8::HandleScope handle_scope(isolate);
  base::WeakPtr<RenderFrame> self = weak_factory_.GetWeakPtr();
  // The page's listeners run first, then their queued work, and only then are the main process,
  // the observers and the parent told. A listener may have removed the frame, which is checked
  // before going on.
  CallHook("load", {});
  thread_->PumpScriptEngine();
  if (!self)
    return;
  // Before the load is told, so that the page knows its colour when it hears of the load.
  ReportBackgroundColor();
  // The load of a written document is kept from the main process, and the flag is used up here.
  // Observers and the parent are told in either case.
  if (written_document_loading_)
    written_document_loading_ = false;
  else
    thread_->host()->DidFinishLoad(routing_id_, url_);
  for (RenderFrameObserver& observer : observers_)
    observer.DidFinishLoad();
  if (!self || !parent_)
    return;
  // The frame's element hears of the load first: its parent's own load waits for it.
  {
    // The parent's frameLoaded handler may remove this frame or the parent itself, so both are
    // held weakly across the call.
    base::WeakPtr<RenderFrame> parent = parent_->GetWeakPtr();
    parent_->CallHook("frameLoaded", {v8::Integer::New(isolate, routing_id_)});
    if (!self || !parent)
      return;
  }
  parent_->MaybeFinishLoad();
}

void RenderFrame::DidChangeAttribute(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Until a first colour has been reported there is nothing to correct, because FireLoad() will
  // read the final state. Afterwards just these two attributes trigger a new look, which spares
  // computing the colour on other changes.
  if (reported_background_color_ && (lower == "style" || lower == "bgcolor"))
    ReportBackgroundColor();
}

void RenderFrame::ReportBackgroundColor() {
  if (parent_ || !tree_)
    return;
  const uint32_t color = renderer::DocumentBackgroundColor(*tree_, base_background_color_);
  // An unset value equals no colour, so the first one after InstallDocument() is sent even if it
  // is the same as the previous document's. Later ones are sent when they differ. Sub-frames do
  // not report, as they return above.
  if (reported_background_color_ == color)
    return;
  reported_background_color_ = color;
  thread_->host()->DidChangeBackgroundColor(routing_id_, color);
}

bool RenderFrame::DispatchBeforeUnload() {
  v8::Isolate* isolate = thread_->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Value> proceed;
  // A hook that is missing or throws gives no answer and counts as consent, so a broken page
  // cannot block its own closing. Child frames are not asked here.
  if (!CallHook("beforeUnload", {}).ToLocal(&proceed))
    return true;
  return proceed->BooleanValue(isolate);
}

void RenderFrame::DispatchUnload() {
  v8::Isolate* isolate = thread_->isolate();
  v8::HandleScope handle_scope(isolate);
  // Children unload before their parent. The loop goes over a copy because a handler may change
  // children_, which would invalidate an iterator into it.
  for (RenderFrame* child : std::vector<RenderFrame*>(children_))
    child->DispatchUnload();
  CallHook("unload", {});
}

// Runs the embedder's script in a world and answers through the callback with a success flag and
// text. Failing to get a context, a termination and an exception each answer false with a reason.
void RenderFrame::ExecuteScript(int world_id,
                                const std::string& script,
                                mojom::Renderer::ScriptResultCallback callback) {
  v8::Isolate* isolate = thread_->isolate();
  v8::HandleScope handle_scope(isolate);
  // An isolated world's context is made on its first script.
  v8::Local<v8::Context> context = GetScriptContextFromWorldId(world_id);
  if (context.IsEmpty()) {
    std::move(callback).Run(false, "no script context for this world");
    return;
  }
  v8::Context::Scope context_scope(context);
  // Compiled here rather than through the page's eval: the page's policy on eval binds the
  // page's scripts, not the embedder's.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Script> compiled;
  v8::Local<v8::Value> result;
  if (!v8::Script::Compile(context, V8String(isolate, script)).ToLocal(&compiled) ||
      !compiled->Run(context).ToLocal(&result)) {
    // Handled apart because describing an exception calls a hook, and that cannot run while the
    // script is being terminated.
    if (try_catch.HasTerminated()) {
      std::move(callback).Run(false, "the script was terminated");
      return;
    }
    v8::Local<v8::Value> exception = try_catch.Exception();
    // Clears the caught exception before Describe() enters script again; the local handle keeps
    // the value.
    try_catch.Reset();
    std::move(callback).Run(false, Describe(exception, world_id));
    return;
  }
  // The answer function owns the callback; it answers once.
  auto* holder = new mojom::Renderer::ScriptResultCallback(std::move(callback));
  // The settle hook receives the script's value and this function. Its first argument becomes the
  // success flag and its second the text of the answer.
  v8::Local<v8::Function> done =
      v8::Function::New(
          context,
          [](const v8::FunctionCallbackInfo<v8::Value>& info) {
            auto* held = static_cast<mojom::Renderer::ScriptResultCallback*>(
                info.Data().As<v8::External>()->Value());
            if (!*held)
              return;
            v8::Isolate* isolate = info.GetIsolate();
            std::move(*held).Run(info[0]->BooleanValue(isolate), Utf8(isolate, info[1]));
            delete held;
          },
          v8::External::New(isolate, holder), 2)
          .ToLocalChecked();
  if (CallWorldHook(world_id, "settle", {result, done}).IsEmpty() && *holder) {
    std::move(*holder).Run(false, "the script's result could not be read");
    delete holder;
  }
  // Runs the work the script queued, which may include what the settle hook is waiting for before
  // it can answer.
  thread_->PumpScriptEngine();
}

// Asks the world's describe hook for a readable text. If that gives none, the value's plain string
// conversion is used, so an answer is still produced in a world whose hook fails.
std::string RenderFrame::Describe(v8::Local<v8::Value> value, int world_id) {
  v8::Isolate* isolate = thread_->isolate();
  v8::Local<v8::Value> text;
  if (CallWorldHook(world_id, "describe", {value}).ToLocal(&text))
    return Utf8(isolate, text);
  return Utf8(isolate, value);
}

void RenderFrame::SetHidden(bool hidden) {
  // A repeated value ends here, and the children are then not visited either; the frames below are
  // expected to follow their parent's state.
  if (hidden_ == hidden)
    return;
  hidden_ = hidden;
  v8::HandleScope handle_scope(thread_->isolate());
  CallHook("setHidden", {v8::Boolean::New(thread_->isolate(), hidden)});
  // The frame's own document hears of the change before its children do.
  for (RenderFrame* child : children_)
    child->SetHidden(hidden);
}

void RenderFrame::AddChild(RenderFrame* child) {
  // Stores a plain pointer and takes no ownership; creation and removal go through the render
  // thread.
  children_.push_back(child);
}

void RenderFrame::RemoveChild(RenderFrame* child) {
  // Does nothing if the child is not in the list, and keeps the order of the others, on which
  // ScriptChildren() depends.
  children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

}  // namespace content
