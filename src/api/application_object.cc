/*
 * Backs the script-side application object: script calls arrive as methods, and browser,
 * lifecycle, GPU and child-process notices go out as script events. Outgoing events pass through
 * EmitApplicationEvent(), which enters the wrapper's context and reports whether a listener
 * prevented the default; the certificate, quit and window handlers build their decisions on that
 * answer. One process-metric table is filled and emptied by the renderer and child-process notices
 * and read by GetAppMetrics(). Several setters depend on the lifecycle: some throw before ready,
 * others after it, and GPU switches requested before the GPU manager exists are kept as flags
 * until OnPreCreateThreads().
 */
#include "src/api/application_object.h"

#include <unistd.h>

#include <mutex>
#include <utility>

#include "engine/base/base_paths.h"
#include "engine/base/command_line.h"
#include "engine/base/environment.h"
#include "engine/base/files.h"
#include "engine/base/logging.h"
#include "engine/base/path_service.h"
#include "engine/base/process_metrics.h"
#include "engine/base/string_util.h"
#include "engine/base/sys_info.h"
#include "engine/base/task_runner.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/content/accessibility_state.h"
#include "engine/content/content_switches.h"
#include "engine/content/embedder_paths.h"
#include "engine/content/frame_host.h"
#include "engine/content/process_type.h"
#include "engine/content/render_process_host.h"
#include "engine/net/http_headers.h"
#include "engine/net/net_errors.h"
#include "src/api/application_gpu.h"
#include "src/api/application_module.h"
#include "src/api/application_paths.h"
#include "src/api/application_platform.h"
#include "src/api/contents_converter.h"
#include "src/api/contents_object_impl.h"
#include "src/api/image_converter.h"
#include "src/api/utility_process_registry.h"
#include "src/bindings/certificate_converter.h"
#include "src/bindings/event_emission.h"
#include "src/bindings/file_path_converter.h"
#include "src/bindings/one_shot_function.h"
#include "src/bindings/script_dictionary.h"
#include "src/bindings/script_error_thrower.h"
#include "src/bindings/script_event.h"
#include "src/bindings/script_function.h"
#include "src/bindings/script_promise.h"
#include "src/bindings/structured_clone.h"
#include "src/bindings/value_converter.h"
#include "src/bindings/wrapper_helpers.h"
#include "src/browser/browser_process_services.h"
#include "src/browser/browser_startup_stages.h"
#include "src/common/child_process_switches.h"
#include "src/startup/common_client.h"
#include "src/startup/runtime_path_provider.h"

namespace brindlex {

namespace {

// The region of a language tag ("de-CH" → "CH"); empty when it has none of two letters.
std::string RegionOf(std::string_view tag) {
  // Looks only at the subtag after the first dash. "de-CH-1996" leaves "CH-1996", which the second
  // cut shortens to "CH"; "es-419" leaves "419", which fails the two-letter test and gives an
  // empty string.
  const size_t dash = tag.find('-');
  if (dash == std::string_view::npos)
    return std::string();
  std::string_view region = tag.substr(dash + 1);
  // With no further dash find() gives npos, and substr() then keeps the whole rest.
  region = region.substr(0, region.find('-'));
  if (region.size() != 2 || !base::IsAsciiAlpha(region[0]) || !base::IsAsciiAlpha(region[1]))
    return std::string();
  return base::ToUpperASCII(region);
}

// The path is passed on as already absolute and no folder is created for it, so paths that come
// from a script are tested with IsAbsolute() before they reach this call.
bool OverridePath(int key, const base::FilePath& path) {
  return base::PathService::OverrideAndCreateIfNeeded(key, path, /*is_absolute=*/true,
                                                      /*create=*/false);
}

// The relaunch options' argument vector, or an empty one when the options name neither key.
std::vector<std::string> RelaunchArgvFromOptions(v8::Isolate* isolate,
                                                 v8::Local<v8::Value> options) {
  // An empty vector tells Relaunch() to start again with the current process's own arguments, so
  // options that are no object have the same effect as no options.
  if (options.IsEmpty() || !options->IsObject())
    return {};
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> object = options.As<v8::Object>();
  // A property whose getter throws comes back as an empty handle, which both readers below treat
  // like a missing key.
  auto read = [&](std::string_view key) -> v8::Local<v8::Value> {
    v8::Local<v8::Value> value;
    if (!object->Get(context, v8_helpers::StringToV8(isolate, key)).ToLocal(&value))
      return v8::Local<v8::Value>();
    return value;
  };
  base::FilePath exec_path;
  bool has_exec_path = false;
  if (v8::Local<v8::Value> value = read(kRelaunchExecPathKey);
      !value.IsEmpty() && !value->IsUndefined()) {
    has_exec_path = FilePathFromValue(isolate, value, &exec_path);
  }
  std::vector<std::string> args;
  bool has_args = false;
  if (v8::Local<v8::Value> value = read(kRelaunchArgsKey);
      !value.IsEmpty() && !value->IsUndefined()) {
    has_args = FilePathListFromValue(isolate, value, &args);
  }
  // These flags are set by a successful conversion, not by the mere presence of a key. An empty
  // argument list that converts therefore still counts, and relaunches with the program path
  // alone.
  if (!has_exec_path && !has_args)
    return {};
  // Arguments without a program path reuse the running executable: args of ["--a"] give {current
  // executable, "--a"}. A program path without arguments gives a one-element vector; the current
  // arguments are not carried over.
  if (exec_path.empty())
    base::PathService::Get(base::FILE_EXE, &exec_path);
  std::vector<std::string> argv = {exec_path.value()};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// The engine's certificate-error callback, answered once: by the script's verdict, or with deny
// when the verdict function is let go unanswered.
class CertificateErrorAnswer {
 public:
  using Callback = base::OnceCallback<void(content::CertificateRequestResult)>;
  explicit CertificateErrorAnswer(Callback callback) : callback_(std::move(callback)) {}
  // Runs when the last shared owner goes, normally the verdict function once it is collected.
  // After an earlier answer the callback is already spent and this does nothing.
  ~CertificateErrorAnswer() { Answer(content::CertificateRequestResult::kDeny); }

  void Answer(content::CertificateRequestResult result) {
    // Running a OnceCallback through std::move leaves it null, so this test is what makes the
    // first answer final and turns later ones into no-ops.
    if (callback_)
      std::move(callback_).Run(result);
  }

 private:
  Callback callback_;
};

// A client-certificate request shared by the default path and the script's callback. The first
// answer wins; a request let go unanswered continues without a certificate, so the connection
// never waits for an answer that cannot come.
class ClientCertificateRequest {
 public:
  ClientCertificateRequest(net::ClientCertIdentityList identities,
                           std::unique_ptr<content::ClientCertificateDelegate> delegate)
      : identities_(std::move(identities)), delegate_(std::move(delegate)) {}
  // The delegate must hear exactly one answer, so this speaks up only when neither Continue method
  // has claimed the request.
  ~ClientCertificateRequest() {
    if (!answered_)
      delegate_->ContinueWithCertificate(nullptr, nullptr);
  }

  const net::ClientCertIdentityList& identities() const { return identities_; }
  bool answered() const { return answered_; }

  void ContinueWithoutCertificate() {
    if (answered_)
      return;
    answered_ = true;
    delegate_->ContinueWithCertificate(nullptr, nullptr);
  }

  // Acquires the identity's key and continues with its certificate (chain included) and the key.
  static void ContinueWithIdentity(const std::shared_ptr<ClientCertificateRequest>& request,
                                   size_t index) {
    // An index outside the list returns without answering, leaving the request open. Callers pass
    // either an index from FindIdentity() or 0 after checking that the list is not empty.
    if (request->answered_ || index >= request->identities_.size())
      return;
    // Claimed before the key is asked for, because the key may arrive later and a second answer
    // from the script in the meantime must be ignored.
    request->answered_ = true;
    net::ClientCertIdentity* identity = request->identities_[index].get();
    // The bound shared pointer keeps the request, and with it the identity and the delegate, alive
    // until the key callback has run, even if the script's function is collected first.
    identity->AcquirePrivateKey(base::BindOnce(
        [](std::shared_ptr<ClientCertificateRequest> request, net::X509CertificateRef certificate,
           net::SSLPrivateKeyRef key) {
          request->delegate_->ContinueWithCertificate(std::move(certificate), std::move(key));
        },
        request, identity->certificate()));
  }

  // The index of the identity whose certificate is `certificate`, intermediates aside.
  std::optional<size_t> FindIdentity(const net::X509Certificate& certificate) const {
    // Compares the DER bytes of the certificate itself, so a text that the script has parsed and
    // written out again still matches as long as it encodes the same certificate. Identities
    // without a certificate are skipped.
    for (size_t i = 0; i < identities_.size(); ++i) {
      if (identities_[i]->certificate() &&
          identities_[i]->certificate()->der() == certificate.der())
        return i;
    }
    return std::nullopt;
  }

 private:
  net::ClientCertIdentityList identities_;
  std::unique_ptr<content::ClientCertificateDelegate> delegate_;
  bool answered_ = false;
};

// The string under kClientCertificateDataKey of `answer`; false when it is missing, not a string or
// its getter threw.
bool ReadCertificateText(v8_helpers::Arguments* arguments,
                         v8::Local<v8::Value> answer,
                         std::string* text) {
  v8::Isolate* isolate = arguments->isolate();
  // Swallows an exception from the property's getter, so that the only error the script sees is
  // the TypeError its caller throws. The caller must already have checked that the answer is an
  // object, since the cast below is unchecked.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> data;
  return answer.As<v8::Object>()
             ->Get(isolate->GetCurrentContext(),
                   v8_helpers::StringToV8(isolate, kClientCertificateDataKey))
             .ToLocal(&data) &&
         data->IsString() && v8_helpers::ConvertFromV8(isolate, data, text);
}

// The script's answer to a client-certificate request: null, undefined or nothing (or two
// arguments) for none; else an object whose kClientCertificateDataKey holds the text (PEM, or
// PKCS #7) of one of the offered certificates. Anything else throws a TypeError and answers
// without a certificate: the TLS handshake is held open while it waits, so a mistaken answer must
// not leave it waiting for the callback to be collected.
void AnswerClientCertificate(const std::shared_ptr<ClientCertificateRequest>& request,
                             v8_helpers::Arguments* arguments) {
  // The script's function can be called repeatedly; calls after the first answer return silently,
  // without even validating their argument.
  if (request->answered())
    return;
  v8::Local<v8::Value> answer = arguments->PeekNext();
  // The test on the argument count comes first, so a call with two arguments declines whatever its
  // first argument holds.
  if (arguments->Length() == 2 || answer.IsEmpty() || answer->IsNullOrUndefined())
    return request->ContinueWithoutCertificate();
  std::vector<net::X509CertificateRef> certificates;
  // A non-object, a missing or non-string property and a text that does not parse all leave the
  // list empty and share the one error below.
  if (std::string text; answer->IsObject() && ReadCertificateText(arguments, answer, &text)) {
    certificates =
        net::X509Certificate::CreateListFromBytes(text, net::X509Certificate::kFormatAuto);
  }
  if (certificates.empty()) {
    // The handshake is released before the error is thrown, so it goes on whatever the script does
    // with the exception.
    request->ContinueWithoutCertificate();
    return arguments->ThrowTypeError(kClientCertificateAnswerError);
  }
  // Only the first certificate in the text is matched; any that follow it, such as intermediates,
  // are ignored here.
  std::optional<size_t> index = request->FindIdentity(*certificates.front());
  if (!index) {
    request->ContinueWithoutCertificate();
    return arguments->ThrowTypeError(kClientCertificateNotOfferedError);
  }
  ClientCertificateRequest::ContinueWithIdentity(request, *index);
}

}  // namespace

// Registers with the browser client and the lifecycle controller when they exist; both may be
// absent, which is why lifecycle_ is tested before each use elsewhere. The main process gets its
// metric entry here, while entries for other processes come from RendererReady() and
// BrowserChildProcessLaunchedAndConnected().
ApplicationObject::ApplicationObject() {
  if (EmbedderBrowserClient* client = EmbedderBrowserClient::Get())
    client->SetApplicationObject(this);
  lifecycle_ = LifecycleControllerGet();
  if (lifecycle_)
    lifecycle_->AddObserver(this);
  metric_table_[kMainProcessMetricId] = std::make_unique<ProcessMetric>(
      content::kProcessTypeBrowser, ProcessHandle::Open(getpid()),
      base::ProcessMetrics::CreateCurrentProcessMetrics(), std::string(), std::string());
}

ApplicationObject::~ApplicationObject() {
  *alive_ = false;
  content::BrowserChildProcessObserver::Remove(this);
  if (content::GpuDataManager::Exists())
    content::GpuDataManager::Get()->RemoveObserver(this);
  if (EmbedderBrowserClient* client = EmbedderBrowserClient::Get())
    client->ClearApplicationObject(this);
  // lifecycle_ is a plain pointer kept since construction. Comparing it with the current
  // controller avoids calling through it when that controller has since gone or been replaced.
  if (lifecycle_ && LifecycleControllerGet() == lifecycle_)
    lifecycle_->RemoveObserver(this);
  lock_.reset();
}

v8::Local<v8::Object> ApplicationObject::GetOrCreateWrapper(v8::Isolate* isolate) {
  return wrapper_.GetOrCreate(isolate, ApplicationClassTemplate(isolate));
}

// static
ApplicationObject* ApplicationObject::FromWrapper(v8::Isolate* isolate,
                                                  v8::Local<v8::Value> value) {
  // The template check has to come before the cast: another class's wrapper also carries a native
  // pointer, and casting that one to ApplicationObject would read foreign memory.
  if (value.IsEmpty() || !value->IsObject() ||
      !ApplicationClassTemplate(isolate)->HasInstance(value)) {
    return nullptr;
  }
  return static_cast<ApplicationObject*>(NativePointerFromWrapper(isolate, value));
}

// Answers true only when a listener prevented the default. A missing isolate, context or event
// object gives false, so callers fall back to their default behaviour. `heard` is a separate
// answer, whether there were listeners at all, and is cleared first so that the early returns
// leave it defined. Callers that pass arguments need their own open handle scope, since the
// handles are made before this one opens.
bool ApplicationObject::EmitApplicationEvent(std::string_view event_name,
                                             std::vector<v8::Local<v8::Value>> arguments,
                                             bool* heard) {
  if (heard)
    *heard = false;
  v8::Isolate* isolate = wrapper_.isolate();
  if (!isolate)
    return false;
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Object> wrapper = wrapper_.Get();
  v8::Local<v8::Context> context;
  if (!wrapper->GetCreationContext().ToLocal(&context))
    return false;
  v8::Context::Scope context_scope(context);
  ScriptEvent event = CreateScriptEvent(isolate);
  if (event.IsEmpty())
    return false;
  // The emitter's emit answers true when the event had listeners.
  const bool had_listeners =
      EmitEventWithArguments(isolate, wrapper, event_name, event.wrapper, std::move(arguments))
          ->IsTrue();
  if (heard)
    *heard = had_listeners;
  // Read after the emit, because the listeners set this flag on the native event while they run.
  return event.native->default_prevented();
}

// Paths.

void ApplicationObject::SetPath(v8::Isolate* isolate,
                                const std::string& name,
                                const base::FilePath& path) {
  // A relative path is refused before the name is looked up, so it reports the path error even
  // when the name is unknown too. An unknown name and a failed override share one message.
  if (!path.IsAbsolute())
    return ScriptErrorThrower(isolate).ThrowError(kPathNotAbsoluteError);
  const std::optional<int> key = NamedPathKey(name);
  if (!key || !OverridePath(*key, path))
    ScriptErrorThrower(isolate).ThrowError(kSetPathError);
}

base::FilePath ApplicationObject::GetPath(v8::Isolate* isolate, const std::string& name) {
  const std::optional<int> key = NamedPathKey(name);
  base::FilePath path;
  // A known name can still fail here, when the path service has no value for its key. Both cases
  // throw with the name in the message, and the empty path returned alongside only fills the
  // return value.
  if (!key || !base::PathService::Get(*key, &path)) {
    ScriptErrorThrower(isolate).ThrowError(std::string(kGetPathErrorPrefix) + name +
                                           std::string(kGetPathErrorSuffix));
    return base::FilePath();
  }
  return path;
}

void ApplicationObject::SetAppLogsPath(v8::Isolate* isolate, v8_helpers::Arguments* arguments) {
  base::FilePath path;
  bool has_path = false;
  if (v8::Local<v8::Value> value = arguments->PeekNext(); !value.IsEmpty()) {
    arguments->Skip();
    // Null, like a value that does not convert to a path, counts as no path given and selects the
    // default folder below instead of throwing.
    has_path = FilePathFromValue(isolate, value, &path) && !value->IsNull();
  }
  if (has_path) {
    if (!path.IsAbsolute())
      return ScriptErrorThrower(isolate).ThrowError(kPathNotAbsoluteError);
    OverridePath(kPathKeyLogs, path);
    return;
  }
  base::FilePath user_data;
  // The default is the logs folder inside the user-data folder. When the user-data folder is not
  // known, the logs path is left as it was.
  if (base::PathService::Get(content::DIR_USER_DATA, &user_data))
    OverridePath(kPathKeyLogs, user_data.Append(kLogsFolderName));
}

// Locale.

std::string ApplicationObject::GetLocale() {
  BrowserProcessServices* services = BrowserProcessServices::Get();
  return services ? services->ApplicationLocaleGetRef() : std::string();
}

std::string ApplicationObject::GetSystemLocale(v8::Isolate* isolate) {
  BrowserProcessServices* services = BrowserProcessServices::Get();
  // Besides the services object this needs a ready lifecycle, so an early call throws, whereas
  // GetLocale() quietly answers with an empty string while there are no services.
  if (!lifecycle_ || !lifecycle_->is_ready() || !services) {
    ScriptErrorThrower(isolate).ThrowError(kSystemLocaleBeforeReadyError);
    return std::string();
  }
  return services->system_locale();
}

std::string ApplicationObject::GetLocaleCountryCode() {
  // The user's own locale first, then the one the whole system is set to.
  std::string country = RegionOf(PlatformLocale());
  if (country.empty()) {
    std::string system_locale;
    // LANG has to pass through ApplicationLocaleFor() because RegionOf() splits at dashes. Given
    // "de_CH.UTF-8" directly, it would cut at the dash in "UTF-8", find "8" and answer with
    // nothing.
    if (base::Environment::Create()->GetVar("LANG", &system_locale))
      country = RegionOf(ApplicationLocaleFor(system_locale, std::string()));
  }
  return country;
}

// Single-instance lock.

bool ApplicationObject::RequestSingleInstanceLock(v8_helpers::Arguments* arguments) {
  // Asking again while holding the lock succeeds at once; the data argument of the repeated call
  // is neither read nor serialized.
  if (lock_)
    return true;
  v8::Isolate* isolate = arguments->isolate();
  StructuredCloneMessage message;
  if (v8::Local<v8::Value> data = arguments->PeekNext(); !data.IsEmpty()) {
    arguments->Skip();
    // A value that cannot be cloned throws, and nobody is contacted with half of it.
    if (!SerializeScriptValue(isolate, data, &message))
      return false;
  }
  base::FilePath user_data;
  if (!base::PathService::Get(content::DIR_USER_DATA, &user_data)) {
    LOG(WARNING) << "the single-instance lock needs a user-data folder";
    return false;
  }
  // The lock is given this folder to work with, and on a first start it may not exist yet.
  base::CreateDirectory(user_data);
  const std::string program_name = lifecycle_ ? lifecycle_->LifecycleGetName() : std::string();
  const bool sandboxed = ChooseCompactRendererClient(*base::CommandLine::ForCurrentProcess());
  // The delivery callback holds a raw `this`, so it also carries a weak pointer to alive_ and
  // tests it before touching the object.
  std::weak_ptr<bool> alive = alive_;
  auto deliver = [](ApplicationObject* self, std::weak_ptr<bool> alive,
                    const std::vector<std::string>& argv, const base::FilePath& cwd,
                    std::span<const uint8_t> data) {
    return !alive.expired() && self->DeliverSecondInstance(argv, cwd, data);
  };
  // Stored before the attempt, as the lock must outlive this call when it is won; every result
  // other than kLockTaken discards it again. A call without data sends an empty byte vector, which
  // the receiving side turns into undefined.
  lock_ = std::make_unique<content::SingleInstanceLock>(
      program_name, user_data,
      std::vector<uint8_t>(message.encoded_message.begin(), message.encoded_message.end()),
      sandboxed, base::BindRepeating(deliver, this, alive));
  if (lock_->NotifyOtherProcessOrCreate() !=
      content::SingleInstanceLock::NotifyResult::kLockTaken) {
    lock_.reset();
    return false;
  }
  return true;
}

// Runs in the instance that holds the lock, when another start reports itself. Answers false when
// there is no lifecycle or it has shut down, and true once the event has been emitted or queued.
bool ApplicationObject::DeliverSecondInstance(const std::vector<std::string>& argv,
                                              const base::FilePath& cwd,
                                              std::span<const uint8_t> data) {
  if (!lifecycle_ || lifecycle_->is_shut_down())
    return false;
  // The span is only borrowed from the caller, while the queued path below runs after this method
  // has returned, so it needs bytes of its own.
  std::vector<uint8_t> copy(data.begin(), data.end());
  if (lifecycle_->is_ready()) {
    OnSecondInstance(argv, cwd, copy);
  } else {
    // Before ready the event is queued on the current thread instead of being emitted from inside
    // this call. The weak pointer covers the object being destroyed before the task runs.
    base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE,
        base::BindOnce(
            [](std::weak_ptr<bool> alive, ApplicationObject* self, std::vector<std::string> argv,
               base::FilePath cwd, std::vector<uint8_t> data) {
              if (!alive.expired())
                self->OnSecondInstance(argv, cwd, data);
            },
            std::weak_ptr<bool>(alive_), this, argv, cwd, std::move(copy)));
  }
  return true;
}

void ApplicationObject::OnSecondInstance(const std::vector<std::string>& argv,
                                         const base::FilePath& cwd,
                                         const std::vector<uint8_t>& data) {
  v8::Isolate* isolate = wrapper_.isolate();
  if (!isolate)
    return;
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context;
  if (!wrapper_.Get()->GetCreationContext().ToLocal(&context))
    return;
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Value> value = v8::Undefined(isolate);
  // No bytes means that the other instance passed no data, and the listener gets undefined. Bytes
  // that fail to deserialize end up as undefined too, through or_undefined below.
  if (!data.empty()) {
    StructuredCloneMessage message;
    message.CopyEncodedMessage(data);
    value = DeserializeScriptValue(isolate, message);
  }
  // The conversions can fail with an empty handle, which must not be handed to the emitter as an
  // argument.
  auto or_undefined = [isolate](v8::Local<v8::Value> value) -> v8::Local<v8::Value> {
    if (value.IsEmpty())
      return v8::Undefined(isolate);
    return value;
  };
  EmitApplicationEvent(kSecondInstanceEvent,
                       {or_undefined(FilePathListToValue(isolate, argv)),
                        or_undefined(FilePathToValue(isolate, cwd)), or_undefined(value)});
}

// Relaunch, accessibility, sandbox, user agent.

bool ApplicationObject::Relaunch(v8_helpers::Arguments* arguments) {
  std::vector<std::string> argv;
  if (v8::Local<v8::Value> options = arguments->PeekNext(); !options.IsEmpty()) {
    arguments->Skip();
    argv = RelaunchArgvFromOptions(arguments->isolate(), options);
  }
  // Covers a missing argument as well as options with neither usable key: the new process then
  // gets the full current command line, program name included.
  if (argv.empty())
    argv = base::CommandLine::ForCurrentProcess()->argv();
  return RelaunchApplication(argv);
}

bool ApplicationObject::IsAccessibilitySupportEnabled() {
  return content::AccessibilityStateGet()->IsAccessibleBrowser();
}

void ApplicationObject::SetAccessibilitySupportEnabled(v8::Isolate* isolate, bool enabled) {
  // Throws before ready and changes nothing. Otherwise the state is switched before the lifecycle
  // is notified, so that anyone who reads IsAccessibilitySupportEnabled() in response sees the new
  // value.
  if (!lifecycle_ || !lifecycle_->is_ready())
    return ScriptErrorThrower(isolate).ThrowError(kAccessibilityBeforeReadyError);
  if (enabled)
    content::AccessibilityStateGet()->OnScreenReaderDetected();
  else
    content::AccessibilityStateGet()->DisableAccessibility();
  lifecycle_->LifecycleNotifyEvent();
}

void ApplicationObject::EnableSandbox(v8::Isolate* isolate) {
  if (lifecycle_ && lifecycle_->is_ready())
    return ScriptErrorThrower(isolate).ThrowError(kSandboxAfterReadyError);
  base::CommandLine* command_line = base::CommandLine::ForCurrentProcess();
  // An existing no-sandbox switch would contradict the one appended below. The command line is
  // rebuilt from every argument that differs from kNoSandboxArgument, keeping the program name and
  // the order of the rest.
  if (command_line->HasSwitch(content::switches::kNoSandbox)) {
    std::vector<std::string> argv;
    for (std::string& argument : command_line->argv()) {
      if (argument != kNoSandboxArgument)
        argv.push_back(std::move(argument));
    }
    *command_line = base::CommandLine(argv);
  }
  command_line->AppendSwitch(switches::kEnableSandbox);
}

bool ApplicationObject::IsRunningUnderArm64Translation() {
  return base::SysInfo::IsRunningEmulatedOnArm64();
}

std::string ApplicationObject::GetUserAgentFallback() {
  EmbedderBrowserClient* client = EmbedderBrowserClient::Get();
  return client ? client->UserAgentGet() : std::string();
}

void ApplicationObject::SetUserAgentFallback(v8::Isolate* isolate, const std::string& user_agent) {
  // Refused whether or not the browser client exists yet: a script gets one answer at any time.
  if (!net::IsValidHeaderValue(user_agent))
    return ScriptErrorThrower(isolate).ThrowTypeError(kUserAgentFallbackError);
  if (EmbedderBrowserClient* client = EmbedderBrowserClient::Get())
    client->UserAgentOverrideSet(user_agent);
}

// ApplicationObjectLink:

void ApplicationObject::RendererReady(content::RenderProcessHost* host) {
  const int pid = host->GetProcessId();
  // Keyed by the host's ID and not by the pid, because RendererExited() erases by the same ID.
  // Assigning to an ID already in the table replaces the old entry and frees it.
  metric_table_[host->GetID()] = std::make_unique<ProcessMetric>(
      content::kProcessTypeRenderer, ProcessHandle::Open(pid),
      base::ProcessMetrics::CreateProcessMetrics(pid), std::string(), std::string());
}

void ApplicationObject::RendererExited(content::RenderProcessHost* host,
                                       const content::ChildProcessTerminationInfo& info) {
  metric_table_.erase(host->GetID());
}

void ApplicationObject::AllowCertificateError(
    content::PageContents* page,
    int cert_error,
    const net::X509CertificateRef& certificate,
    const std::string& request_url,
    bool is_main_frame_request,
    bool strict_enforcement,
    base::OnceCallback<void(content::CertificateRequestResult)> callback) {
  // Shared between this call and the script's verdict function. If the default is prevented, the
  // engine waits until the script calls that function or lets it be collected; the last owner's
  // destructor then denies.
  auto answer = std::make_shared<CertificateErrorAnswer>(std::move(callback));
  bool prevented = false;
  if (v8::Isolate* isolate = wrapper_.isolate()) {
    v8::HandleScope handle_scope(isolate);
    v8::Local<v8::Context> context;
    if (wrapper_.Get()->GetCreationContext().ToLocal(&context)) {
      v8::Context::Scope context_scope(context);
      v8::Local<v8::Function> verdict = VerdictCallbackToFunction(
          isolate, base::BindOnce(
                       [](std::shared_ptr<CertificateErrorAnswer> answer, int32_t verdict) {
                         // Only a verdict equal to kTrueVerdict lets the connection continue;
                         // every other number denies it.
                         answer->Answer(verdict == kTrueVerdict
                                            ? content::CertificateRequestResult::kContinue
                                            : content::CertificateRequestResult::kDeny);
                       },
                       answer));
      v8::Local<v8::Value> certificate_value = CertificateToScript(isolate, certificate);
      // A certificate that cannot be converted is passed as null, so the listener still gets the
      // event with its arguments in their usual places.
      prevented = EmitApplicationEvent(
          kCertificateErrorEvent,
          {PageContentsToScript(isolate, page), v8_helpers::StringToV8(isolate, request_url),
           v8_helpers::StringToV8(isolate, net::ErrorToString(cert_error)),
           certificate_value.IsEmpty() ? v8::Local<v8::Value>(v8::Null(isolate))
                                       : certificate_value,
           verdict, v8::Boolean::New(isolate, is_main_frame_request)});
    }
  }
  // A listener that called the verdict function during the event without preventing the default
  // keeps its answer, since the callback is spent by then and this denial has no effect.
  if (!prevented)
    answer->Answer(content::CertificateRequestResult::kDeny);
}

// Answers false on every path. The request is handed to the opener's contents object, when there
// is one, and whatever happens next is decided there.
bool ApplicationObject::AllowWindowCreation(content::FrameHost* opener,
                                            const content::WindowOpenRequest& request) {
  if (ContentsObjectImpl* contents =
          ContentsObjectImpl::FromPage(opener ? opener->GetPageContents() : nullptr)) {
    contents->EmitNewWindowRequest(request.target_url, request.frame_name, request.disposition,
                                   request.features, request.referrer, request.post_data);
  }
  return false;
}

void ApplicationObject::SelectClientCertificate(
    content::PageContents* page,
    const net::SSLCertRequestInfo& request_info,
    net::ClientCertIdentityList identities,
    std::unique_ptr<content::ClientCertificateDelegate> delegate) {
  // The callback given to the script shares ownership of the request, so the connection can wait
  // after this method returns. Once the script drops the function unanswered, the destructor
  // continues without a certificate.
  auto request =
      std::make_shared<ClientCertificateRequest>(std::move(identities), std::move(delegate));
  bool prevented = false;
  if (v8::Isolate* isolate = wrapper_.isolate()) {
    v8::HandleScope handle_scope(isolate);
    v8::Local<v8::Context> context;
    if (wrapper_.Get()->GetCreationContext().ToLocal(&context)) {
      v8::Context::Scope context_scope(context);
      std::vector<net::X509CertificateRef> certificates;
      for (const auto& identity : request->identities())
        certificates.push_back(identity->certificate());
      v8::Local<v8::Value> list = CertificateListToScriptArray(isolate, certificates);
      // Made callable more than once; repeated calls are harmless because
      // AnswerClientCertificate() checks answered() first.
      v8::Local<v8::Function> callback = CreateScriptFunctionFromCallback(
          isolate, base::BindRepeating(&AnswerClientCertificate, request), /*one_time=*/false);
      prevented = EmitApplicationEvent(
          kSelectClientCertificateEvent,
          {PageContentsToScript(isolate, page),
           v8_helpers::StringToV8(isolate, "https://" + request_info.host_and_port),
           list.IsEmpty() ? v8::Local<v8::Value>(v8::Undefined(isolate)) : list, callback});
    }
  }
  if (prevented)
    return;
  // By default the first offered identity is used. If a listener has already answered without
  // preventing the default, both branches do nothing, as the request is claimed.
  if (request->identities().empty())
    request->ContinueWithoutCertificate();
  else
    ClientCertificateRequest::ContinueWithIdentity(request, 0);
}

// LifecycleObserver:

void ApplicationObject::OnBeforeQuit(bool* prevent_default) {
  // Only ever raises the flag and never clears it, so a refusal already recorded there by another
  // observer stands.
  if (EmitApplicationEvent(kBeforeQuitEvent))
    *prevent_default = true;
}

void ApplicationObject::OnWillQuit(bool* prevent_default) {
  if (EmitApplicationEvent(kWillQuitEvent))
    *prevent_default = true;
}

void ApplicationObject::OnAllWindowsClosed() {
  bool heard = false;
  // What counts here is whether anyone listens, not whether the default was prevented: a single
  // listener is enough to keep the application running.
  EmitApplicationEvent(kWindowAllClosedEvent, {}, &heard);
  if (heard)
    return;
  // Nobody decides otherwise: the last window's close ends the application, once the closing
  // window's own notifications are over.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce([] {
        // The controller is looked up when the task runs instead of being captured, because it may
        // be gone by then.
        if (LifecycleController* lifecycle = LifecycleControllerGet())
          lifecycle->LifecycleQuit();
      }));
}

// The lock is released after the quit event, so no new instance can take it while the quit
// listeners are still running. The release stands outside the condition so that it also happens
// when there is no script to tell.
void ApplicationObject::OnQuit() {
  if (v8::Isolate* isolate = wrapper_.isolate()) {
    v8::HandleScope handle_scope(isolate);
    BrowserStartupStages* stages = BrowserStartupStages::StartupStagesGet();
    const int exit_code = stages ? stages->StartupExitCode() : 0;
    EmitApplicationEvent(kQuitEvent, {v8::Integer::New(isolate, exit_code)});
  }
  lock_.reset();
}

void ApplicationObject::OnWillFinishLaunching() {
  EmitApplicationEvent(kWillFinishLaunchingEvent);
}

void ApplicationObject::OnFinishLaunching(base::Value::Dict launch_info) {
  v8::Isolate* isolate = wrapper_.isolate();
  if (!isolate)
    return;
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context;
  if (!wrapper_.Get()->GetCreationContext().ToLocal(&context))
    return;
  // The context is entered here, ahead of EmitApplicationEvent() doing the same, because
  // converting the launch information creates script objects. If that conversion fails, the ready
  // event still goes out, with undefined.
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Value> info = NativeValueToScript(isolate, base::Value(std::move(launch_info)));
  if (info.IsEmpty())
    info = v8::Undefined(isolate);
  EmitApplicationEvent(kReadyEvent, {info});
}

void ApplicationObject::OnAccessibilitySupportChanged() {
  v8::Isolate* isolate = wrapper_.isolate();
  if (!isolate)
    return;
  v8::HandleScope handle_scope(isolate);
  EmitApplicationEvent(kAccessibilityChangedEvent,
                       {v8::Boolean::New(isolate, IsAccessibilitySupportEnabled())});
}

void ApplicationObject::OnPreMainMessageLoopRun() {
  content::BrowserChildProcessObserver::Add(this);
}

// Applies what DisableHardwareAcceleration() and DisableDomainBlockingFor3DAPIs() could only note
// down while there was no GPU manager. The flags are not cleared, as this is meant to run once
// during startup.
void ApplicationObject::OnPreCreateThreads() {
  content::GpuDataManager* gpu_data = content::GpuDataManager::Get();
  gpu_data->AddObserver(this);
  if (disable_hardware_acceleration_pending_)
    gpu_data->DisableHardwareAcceleration();
  if (disable_domain_blocking_pending_)
    gpu_data->DisableDomainBlockingFor3DAPIs();
}

void ApplicationObject::OnGpuInfoUpdate() {
  EmitApplicationEvent(kGpuInfoUpdateEvent);
}

void ApplicationObject::OnGpuProcessCrashed() {
  v8::Isolate* isolate = wrapper_.isolate();
  if (!isolate)
    return;
  v8::HandleScope handle_scope(isolate);
  EmitApplicationEvent(kGpuProcessCrashedEvent, {v8::True(isolate)});
}

// GPU.

void ApplicationObject::DisableHardwareAcceleration(v8::Isolate* isolate) {
  // Throws once the application is ready. Before that the request goes straight to the GPU manager
  // if it exists, or is kept for OnPreCreateThreads().
  if (lifecycle_ && lifecycle_->is_ready())
    return ScriptErrorThrower(isolate).ThrowError(kHardwareAccelerationAfterReadyError);
  if (content::GpuDataManager::Exists())
    content::GpuDataManager::Get()->DisableHardwareAcceleration();
  else
    disable_hardware_acceleration_pending_ = true;
}

void ApplicationObject::DisableDomainBlockingFor3DAPIs(v8::Isolate* isolate) {
  if (lifecycle_ && lifecycle_->is_ready())
    return ScriptErrorThrower(isolate).ThrowError(kDomainBlockingAfterReadyError);
  if (content::GpuDataManager::Exists())
    content::GpuDataManager::Get()->DisableDomainBlockingFor3DAPIs();
  else
    disable_domain_blocking_pending_ = true;
}

v8::Local<v8::Value> ApplicationObject::GetGPUFeatureStatus(v8::Isolate* isolate) {
  return NativeValueToScript(isolate,
                             base::Value(content::GpuDataManager::Get()->GetFeatureStatus()));
}

v8::Local<v8::Value> ApplicationObject::GetGPUInfo(v8::Isolate* isolate, const std::string& kind) {
  ScriptPromise promise(isolate);
  // The handle is taken first because the promise object is moved into the collector below and can
  // no longer be asked for it. Errors reject the promise rather than throw, with the kind checked
  // before GPU access.
  v8::Local<v8::Promise> handle = promise.GetHandle();
  if (kind != kGpuInfoComplete && kind != kGpuInfoBasic) {
    promise.RejectWithMessage(kGpuInfoKindError);
    return handle;
  }
  std::string reason;
  if (!content::GpuDataManager::Get()->GpuAccessAllowed(&reason)) {
    promise.RejectWithMessage(std::string(kGpuAccessDeniedPrefix) + reason);
    return handle;
  }
  if (kind == kGpuInfoComplete)
    GpuInfoCollector::Get()->FetchComplete(std::move(promise));
  else
    GpuInfoCollector::Get()->FetchBasic(std::move(promise));
  return handle;
}

// File icons.

namespace {

// The one scale the icons are asked for.
constexpr float kFileIconScale = 1.0f;

content::IconSize IconSizeFromOptions(v8::Isolate* isolate, v8::Local<v8::Value> options) {
  ScriptDictionary dictionary(isolate);
  std::string size;
  // Missing options, a value that is no object, a missing size and an unknown size name all give
  // the normal size; nothing here rejects the call.
  if (options.IsEmpty() || !DictionaryFromValue(isolate, options, &dictionary) ||
      !dictionary.Get(kFileIconSizeKey, &size)) {
    return content::IconSize::kNormal;
  }
  if (size == kFileIconSmall)
    return content::IconSize::kSmall;
  if (size == kFileIconLarge)
    return content::IconSize::kLarge;
  return content::IconSize::kNormal;
}

void ResolveWithIcon(ScriptPromise& promise, const gfx::MultiScaleImage& icon) {
  v8::Isolate* isolate = promise.isolate();
  v8::HandleScope handle_scope(isolate);
  // Icon loads can finish outside any script call, so the scopes are opened here. Without a
  // context nothing can be converted, and the promise is left unsettled.
  v8::Local<v8::Context> context = promise.GetContext();
  if (context.IsEmpty())
    return;
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Value> image = ImageToScript(isolate, icon);
  if (image.IsEmpty())
    promise.RejectWithMessage(v8_helpers::kResultConversionError);
  else
    promise.Resolve(image);
}

}  // namespace

v8::Local<v8::Value> ApplicationObject::GetFileIcon(const base::FilePath& path,
                                                    v8_helpers::Arguments* arguments) {
  v8::Isolate* isolate = arguments->isolate();
  ScriptPromise promise(isolate);
  // Taken before the promise moves into the callback, which LoadFileIcon() may run before it
  // returns.
  v8::Local<v8::Promise> handle = promise.GetHandle();
  v8::Local<v8::Value> options = arguments->PeekNext();
  if (!options.IsEmpty())
    arguments->Skip();
  LoadFileIcon(path, IconSizeFromOptions(isolate, options),
               base::BindOnce(
                   [](ScriptPromise promise, gfx::MultiScaleImage icon) {
                     if (icon.IsEmpty())
                       promise.RejectWithMessage(kFileIconError);
                     else
                       ResolveWithIcon(promise, icon);
                   },
                   std::move(promise)));
  return handle;
}

void ApplicationObject::ResolveWithProtocolApplication(ScriptPromise promise,
                                                       const ProtocolApplication& application) {
  // The application record is bound by value, since the load may finish after the caller's
  // reference has ended. Without an icon the whole promise is rejected, even though the name and
  // path are known.
  LoadFileIcon(
      application.program, content::IconSize::kLarge,
      base::BindOnce(
          [](ScriptPromise promise, ProtocolApplication application, gfx::MultiScaleImage icon) {
            if (icon.IsEmpty()) {
              promise.RejectWithMessage(kFileIconError);
              return;
            }
            v8::Isolate* isolate = promise.isolate();
            v8::HandleScope handle_scope(isolate);
            v8::Local<v8::Context> context = promise.GetContext();
            if (context.IsEmpty())
              return;
            v8::Context::Scope context_scope(context);
            v8::Local<v8::Value> image = ImageToScript(isolate, icon);
            if (image.IsEmpty()) {
              promise.RejectWithMessage(v8_helpers::kResultConversionError);
              return;
            }
            ScriptDictionary info = ScriptDictionary::CreateEmpty(isolate);
            info.Set(kProtocolApplicationIconKey, image);
            info.Set(kProtocolApplicationNameKey, application.name);
            info.Set(kProtocolApplicationPathKey, application.program.value());
            promise.Resolve(info.GetHandle());
          },
          std::move(promise), application));
}

// Ends in one of three ways: without startup stages `done` gets an empty image at once, a cached
// icon is also delivered at once, and otherwise a load is started and `done` runs later. Callers
// must therefore be ready for `done` to run inside this call, and must treat an empty image as
// failure.
void ApplicationObject::LoadFileIcon(const base::FilePath& path,
                                     content::IconSize size,
                                     base::OnceCallback<void(gfx::MultiScaleImage)> done) {
  BrowserStartupStages* stages = BrowserStartupStages::StartupStagesGet();
  if (!stages) {
    std::move(done).Run(gfx::MultiScaleImage());
    return;
  }
  content::FileIconManager* icons = stages->StartupStagesIconService();
  if (const gfx::MultiScaleImage* icon = icons->LookupIcon(path, size, kFileIconScale)) {
    std::move(done).Run(*icon);
    return;
  }
  // A load that outlives the object settles nothing.
  icons->LoadIcon(path, size, kFileIconScale,
                  base::BindOnce(
                      [](base::OnceCallback<void(gfx::MultiScaleImage)> done,
                         base::WeakPtr<ApplicationObject> application, gfx::MultiScaleImage icon) {
                        if (application)
                          std::move(done).Run(std::move(icon));
                      },
                      std::move(done), icon_tasks_.GetWeakPtr()));
}

// Process metrics and child processes.

v8::Local<v8::Array> ApplicationObject::GetAppMetrics(v8::Isolate* isolate) {
  return ProcessMetricTableToScript(isolate, metric_table_);
}

void ApplicationObject::BrowserChildProcessLaunchedAndConnected(
    const content::ChildProcessData& data) {
  // The ID is the key under which both the disconnect notice and OnChildProcessGone() remove the
  // entry, so all three must use the same field.
  metric_table_[data.id] =
      std::make_unique<ProcessMetric>(data.process_type, ProcessHandle::Open(data.pid),
                                      base::ProcessMetrics::CreateProcessMetrics(data.pid),
                                      data.metrics_name, base::UTF16ToUTF8(data.name));
}

void ApplicationObject::BrowserChildProcessHostDisconnected(const content::ChildProcessData& data) {
  metric_table_.erase(data.id);
}

void ApplicationObject::BrowserChildProcessCrashed(
    const content::ChildProcessData& data,
    const content::ChildProcessTerminationInfo& info) {
  OnChildProcessGone(data, info);
}

void ApplicationObject::BrowserChildProcessKilled(
    const content::ChildProcessData& data,
    const content::ChildProcessTerminationInfo& info) {
  OnChildProcessGone(data, info);
}

// Shared end of the crash and kill notices. Erasing an ID that is no longer in the table does
// nothing, so this and the disconnect notice may come in either order.
void ApplicationObject::OnChildProcessGone(const content::ChildProcessData& data,
                                           const content::ChildProcessTerminationInfo& info) {
  metric_table_.erase(data.id);
  // A utility child that a script started ends its object before the application hears of it.
  if (data.process_type == content::kProcessTypeUtility) {
    // Utility objects are found by pid, unlike metric entries. This comes before the isolate
    // check, so the utility object learns its exit code even when the application has no wrapper
    // to emit on.
    if (UtilityProcessExitTarget* utility = FindUtilityProcessById(data.pid))
      HandleUtilityProcessExit(utility, data.pid, info.exit_code);
  }
  v8::Isolate* isolate = wrapper_.isolate();
  if (!isolate)
    return;
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context;
  if (!wrapper_.Get()->GetCreationContext().ToLocal(&context))
    return;
  v8::Context::Scope context_scope(context);
  EmitApplicationEvent(kChildProcessGoneEvent, {ChildProcessGoneDetails(isolate, data, info)});
}

// Creates the object on the first call and never deletes it, so the pointer stays valid for the
// life of the process. The constructor must not lead back into this function: a nested call_once
// on the same flag would deadlock.
ApplicationObject* GetApplicationObject() {
  static ApplicationObject* object = nullptr;
  static std::once_flag made;
  std::call_once(made, [] { object = new ApplicationObject; });
  return object;
}

}  // namespace brindlex
