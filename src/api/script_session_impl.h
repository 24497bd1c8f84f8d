// ScriptSessionImpl: the script-visible object of one session context (a "Session"): an event
// emitter on which the browser process core emits the session's events (script_session.h), with
// the session's methods its cookie object and its web-request object (docs/api/sessions.md). The
// session module (session_module.h) hands scripts every session's; the provisional
// session-permissions module the default session's (`permissions.defaultSession`).
//
// The first time its wrapper is made, the application object emits kSessionCreatedEvent with it:
// once per session, whichever lookup made it.
//
// Ownership: the session context owns it (as its attached script session); it keeps its wrapper
// alive while the context lives, so that listeners stay however the script lets go of the object,
// and lets go of it when the isolate goes. The cookie and web-request objects hang off the
// wrapper, so they live as long. Threading: the main thread.
#ifndef SRC_API_SCRIPT_SESSION_IMPL_H_
#define SRC_API_SCRIPT_SESSION_IMPL_H_

#include <v8.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/content/download_manager.h"
#include "engine/v8/arguments.h"
#include "engine/v8/converter.h"
#include "engine/v8/wrapper_info.h"
#include "src/bindings/pinned_wrapper.h"
#include "src/browser/script_session.h"

namespace brindlex {

class SessionContext;

// The class name scripts see.
inline constexpr std::string_view kSessionTypeName = "Session";

class ScriptSessionImpl : public ScriptSession, private content::DownloadManager::Observer {
 public:
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {kSessionTypeName.data()};

  // The script session of `session`, made and attached on first use.
  static ScriptSessionImpl* ForContext(SessionContext* session);
  // The object of `value` when it is a session's wrapper, else null.
  static ScriptSessionImpl* FromWrapper(v8::Isolate* isolate, v8::Local<v8::Value> value);
  // The session class, made on the first call in `isolate` and cached there.
  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate);
  // The session class's constructor in `isolate` (its current context), which only throws.
  static v8::Local<v8::Function> GetConstructor(v8::Isolate* isolate);

  // `session` may be null (tests): the methods then act on nothing.
  explicit ScriptSessionImpl(SessionContext* session = nullptr);
  ScriptSessionImpl(const ScriptSessionImpl&) = delete;
  ScriptSessionImpl& operator=(const ScriptSessionImpl&) = delete;
  ~ScriptSessionImpl() override;

  // The wrapper, made on the first call in `isolate` (its current context); empty when the
  // engine cannot make it.
  v8::Local<v8::Object> GetOrCreateWrapper(v8::Isolate* isolate);

  SessionContext* session_context() const { return session_; }

  // ScriptSession:
  bool Emit(std::string_view event_name,
            const base::Value::Dict& details,
            content::FrameHost* frame) override;
  bool EmitWithCallback(std::string_view event_name,
                        const base::Value::Dict& details,
                        content::FrameHost* frame,
                        AnswerCallback answer) override;

 private:
  static void BuildClassTemplate(v8::Isolate* isolate,
                                 v8::Local<v8::FunctionTemplate> class_template);

  // The session's methods (docs/api/sessions.md).
  // ([options]) A promise settled once the data the options name is gone.
  v8::Local<v8::Value> ClearStorageData(v8_helpers::Arguments* arguments);
  void FlushStorageData();
  void SetDownloadPath(v8_helpers::Arguments* arguments, const base::FilePath& path);
  bool IsPersistent();
  void SetUserAgent(v8_helpers::Arguments* arguments, const std::string& user_agent);
  std::string GetUserAgent();
  // The storage folder; null for an in-memory session.
  v8::Local<v8::Value> GetStoragePath(v8::Isolate* isolate);
  // The cookie object, made on the first read.
  v8::Local<v8::Value> GetCookies(v8::Isolate* isolate);
  // The web-request object (web_request_object.h), made on the first read.
  v8::Local<v8::Value> GetWebRequest(v8::Isolate* isolate);
  // The object the wrapper keeps under `private_key`, made by `make` on the first read (a read
  // after a failed one tries again); undefined when there is none.
  using MemberObjectFactory = v8::Local<v8::Object> (*)(v8::Isolate* isolate,
                                                        SessionContext* session);
  v8::Local<v8::Value> GetOrMakeMemberObject(v8::Isolate* isolate,
                                             std::string_view private_key,
                                             MemberObjectFactory make);
  // The session's proxy and host lookups (session_network.h).
  v8::Local<v8::Value> SetProxy(v8_helpers::Arguments* arguments);
  v8::Local<v8::Value> ResolveProxy(v8::Isolate* isolate, const std::string& url);
  v8::Local<v8::Value> ForceReloadProxyConfig(v8::Isolate* isolate);
  v8::Local<v8::Value> ResolveHost(v8_helpers::Arguments* arguments, const std::string& host);
  void EnableNetworkEmulation(v8::Isolate* isolate, v8::Local<v8::Object> options);
  void DisableNetworkEmulation();
  // (url[, {headers}]) Starts a download in the session.
  void DownloadUrl(v8_helpers::Arguments* arguments, const std::string& url);
  // (options) Makes an interrupted download from what an application kept of one, announced in
  // a later task.
  void CreateInterruptedDownload(v8_helpers::Arguments* arguments, v8::Local<v8::Object> options);

  // content::DownloadManager::Observer: every new download is announced (kWillDownloadEvent).
  void OnDownloadCreated(content::DownloadManager* manager, content::DownloadItem* item) override;
  void ManagerGoingDown(content::DownloadManager* manager) override;

  // Emits with `details` as a script object (and the frame's object under "frame"), followed by
  // the answer function when `answer` is given; false without a wrapper.
  bool EmitWithDetails(std::string_view event_name,
                       const base::Value::Dict& details,
                       content::FrameHost* frame,
                       const AnswerCallback* answer);

  SessionContext* const session_;
  // The session's download manager, observed until it goes down.
  content::DownloadManager* download_manager_ = nullptr;
  PinnedWrapper wrapper_{this};
};

}  // namespace brindlex

namespace v8_helpers {

// Receivers of the session's methods: a session's wrapper, nothing else.
template <>
struct Converter<brindlex::ScriptSessionImpl*> {
  static constexpr std::string_view kExpected = "a Session";
  static bool FromV8(v8::Isolate* isolate,
                     v8::Local<v8::Value> value,
                     brindlex::ScriptSessionImpl** out) {
    brindlex::ScriptSessionImpl* session = brindlex::ScriptSessionImpl::FromWrapper(isolate, value);
    if (!session)
      return false;
    *out = session;
    return true;
  }
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, brindlex::ScriptSessionImpl* session) {
    if (!session)
      return v8::Null(isolate);
    v8::Local<v8::Object> wrapper = session->GetOrCreateWrapper(isolate);
    return wrapper.IsEmpty() ? v8::Null(isolate).As<v8::Value>() : wrapper.As<v8::Value>();
  }
};

}  // namespace v8_helpers

#endif  // SRC_API_SCRIPT_SESSION_IMPL_H_
