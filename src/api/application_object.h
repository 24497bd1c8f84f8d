// ApplicationObject: the native side of the main script's application object (`app` of the
// application module, kApplicationModuleName). One per main process, made on first use and never
// destroyed.
//
// It listens to the browser process and turns what it hears into events on its script wrapper,
// reading back whether a listener called preventDefault():
//
//   source                                    event                      arguments after the event
//   lifecycle: before quitting (preventable)  kBeforeQuitEvent           -
//   lifecycle: will quit (preventable)        kWillQuitEvent             -
//   lifecycle: last window closed             kWindowAllClosedEvent      -
//   lifecycle: shut down                      kQuitEvent                 exit code
//   lifecycle: will finish launching          kWillFinishLaunchingEvent  -
//   lifecycle: finished launching             kReadyEvent                launch information
//   lifecycle: accessibility support changed  kAccessibilityChangedEvent enabled
//   a child process crashed or was killed     kChildProcessGoneEvent     details
//   GPU: the information changed              kGpuInfoUpdateEvent        -
//   GPU: its process crashed                  kGpuProcessCrashedEvent    true
//   a later instance started (lock holder)    kSecondInstanceEvent       argv, cwd, data
//
// After kQuitEvent a held single-instance lock is released. Without a wrapper (no script asked
// for the object yet) nothing is emitted and nothing counts as prevented.
//
// It also holds the application-wide state of its methods: the application path, the
// single-instance lock. The script interface (application_module.cc) binds each method either to
// the lifecycle controller or to this object.
//
// Ownership: GetApplicationObject()'s object lives in static storage for the process's life; tests
// make their own. The wrapper is held strongly (the object never dies with it) and let go when the
// isolate goes away. Threading: UI thread (the main process's script thread).
#ifndef SRC_API_APPLICATION_OBJECT_H_
#define SRC_API_APPLICATION_OBJECT_H_

#include <v8.h>

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/file_path.h"
#include "engine/base/values.h"
#include "engine/base/weak_ptr.h"
#include "engine/content/browser_child_process_observer.h"
#include "engine/content/file_icon_manager.h"
#include "engine/content/gpu_data_manager.h"
#include "engine/content/single_instance_lock.h"
#include "engine/v8/arguments.h"
#include "engine/v8/converter.h"
#include "engine/v8/wrapper_info.h"
#include "src/api/application_metrics.h"
#include "src/api/application_names.h"
#include "src/api/application_platform.h"
#include "src/bindings/pinned_wrapper.h"
#include "src/bindings/script_promise.h"
#include "src/browser/embedder_browser_client.h"
#include "src/browser/lifecycle_controller.h"
#include "src/browser/process_metric.h"

namespace brindlex {

class ApplicationObject : public ApplicationObjectLink,
                          public LifecycleObserver,
                          public content::BrowserChildProcessObserver,
                          public content::GpuDataManagerObserver {
 public:
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {kApplicationTypeName};

  // Links itself into the browser client and the lifecycle controller that exist now.
  ApplicationObject();
  ApplicationObject(const ApplicationObject&) = delete;
  ApplicationObject& operator=(const ApplicationObject&) = delete;
  ~ApplicationObject() override;

  // The script wrapper, made on the first call in `isolate` (its current context).
  v8::Local<v8::Object> GetOrCreateWrapper(v8::Isolate* isolate);
  // The object of `value` when it is a wrapper of an application object, else null.
  static ApplicationObject* FromWrapper(v8::Isolate* isolate, v8::Local<v8::Value> value);

  // Emits `event_name` with a fresh event object first, then `arguments`; true when a listener
  // prevented the default. `*heard` (when given) tells whether the event had listeners.
  bool EmitApplicationEvent(std::string_view event_name,
                            std::vector<v8::Local<v8::Value>> arguments = {},
                            bool* heard = nullptr);

  // Paths.
  void SetAppPath(const base::FilePath& path) { application_path_ = path; }
  base::FilePath GetAppPath() { return application_path_; }
  void SetPath(v8::Isolate* isolate, const std::string& name, const base::FilePath& path);
  base::FilePath GetPath(v8::Isolate* isolate, const std::string& name);
  // (optional path)
  void SetAppLogsPath(v8::Isolate* isolate, v8_helpers::Arguments* arguments);
  // Accepts a text and does nothing: this platform has no desktop-entry name.
  void SetDesktopEntryName(const std::string& name) {}

  // Locale.
  std::string GetLocale();
  std::string GetSystemLocale(v8::Isolate* isolate);
  std::string GetLocaleCountryCode();

  // Single-instance lock. (optional additional data)
  bool HasSingleInstanceLock() { return static_cast<bool>(lock_); }
  bool RequestSingleInstanceLock(v8_helpers::Arguments* arguments);
  void ReleaseSingleInstanceLock() { lock_.reset(); }

  // (optional relaunch options)
  bool Relaunch(v8_helpers::Arguments* arguments);

  bool IsAccessibilitySupportEnabled();
  void SetAccessibilitySupportEnabled(v8::Isolate* isolate, bool enabled);
  void EnableSandbox(v8::Isolate* isolate);

  // The engine's answer: this program runs translated on an ARM64 machine.
  bool IsRunningUnderArm64Translation();

  std::string GetUserAgentFallback();
  // Throws a TypeError (kUserAgentFallbackError), the fallback unchanged, for a text holding
  // CR, LF or NUL.
  void SetUserAgentFallback(v8::Isolate* isolate, const std::string& user_agent);

  // GPU. The switches throw once the application is ready; before the engine's GPU source
  // exists they are kept and handed over by the pre-create-threads hook.
  void DisableHardwareAcceleration(v8::Isolate* isolate);
  void DisableDomainBlockingFor3DAPIs(v8::Isolate* isolate);
  v8::Local<v8::Value> GetGPUFeatureStatus(v8::Isolate* isolate);
  // ("basic" or "complete") A promise of the information.
  v8::Local<v8::Value> GetGPUInfo(v8::Isolate* isolate, const std::string& kind);

  // (path, optional options) A promise of the image the shell shows for the file.
  v8::Local<v8::Value> GetFileIcon(const base::FilePath& path, v8_helpers::Arguments* arguments);
  // Settles `promise` with {icon, name, path} of `application` once its program's large icon is
  // loaded (kFileIconError without one).
  void ResolveWithProtocolApplication(ScriptPromise promise,
                                      const ProtocolApplication& application);

  // One record per process of the application, the main process first.
  v8::Local<v8::Array> GetAppMetrics(v8::Isolate* isolate);
  const ProcessMetricTable& metric_table() const { return metric_table_; }

  // ApplicationObjectLink:
  base::FilePath GetApplicationPath() const override { return application_path_; }
  void RendererReady(content::RenderProcessHost* host) override;
  void RendererExited(content::RenderProcessHost* host,
                      const content::ChildProcessTerminationInfo& info) override;
  // Emits kCertificateErrorEvent; unless a listener prevents the default, denies at once.
  // Otherwise the listener's callback(bool) answers; an answer that never comes denies when the
  // callback is let go.
  void AllowCertificateError(
      content::PageContents* page,
      int cert_error,
      const net::X509CertificateRef& certificate,
      const std::string& request_url,
      bool is_main_frame_request,
      bool strict_enforcement,
      base::OnceCallback<void(content::CertificateRequestResult)> callback) override;
  // Emits kSelectClientCertificateEvent; unless a listener prevents the default, continues with
  // the first identity (none when there is none). Otherwise the listener's callback answers (see
  // docs/api/app.md). Answered once; a request let go unanswered continues without a certificate.
  void SelectClientCertificate(
      content::PageContents* page,
      const net::SSLCertRequestInfo& request,
      net::ClientCertIdentityList identities,
      std::unique_ptr<content::ClientCertificateDelegate> delegate) override;
  // Hands the request to the opener page's contents object, which emits its new-window event
  // (ContentsObjectImpl::EmitNewWindowRequest); always no: the engine never opens the window
  // itself, the contents object's handling decides.
  bool AllowWindowCreation(content::FrameHost* opener,
                           const content::WindowOpenRequest& request) override;

  // LifecycleObserver:
  void OnBeforeQuit(bool* prevent_default) override;
  void OnWillQuit(bool* prevent_default) override;
  void OnAllWindowsClosed() override;
  void OnQuit() override;
  void OnWillFinishLaunching() override;
  void OnFinishLaunching(base::Value::Dict launch_info) override;
  void OnAccessibilitySupportChanged() override;
  void OnPreMainMessageLoopRun() override;
  void OnPreCreateThreads() override;

  // content::GpuDataManagerObserver (from the pre-create-threads hook on): kGpuInfoUpdateEvent,
  // and kGpuProcessCrashedEvent with true.
  void OnGpuInfoUpdate() override;
  void OnGpuProcessCrashed() override;

  // content::BrowserChildProcessObserver (from the pre-main-loop hook on):
  void BrowserChildProcessLaunchedAndConnected(const content::ChildProcessData& data) override;
  void BrowserChildProcessHostDisconnected(const content::ChildProcessData& data) override;
  // Both forget the child and emit kChildProcessGoneEvent.
  void BrowserChildProcessCrashed(const content::ChildProcessData& data,
                                  const content::ChildProcessTerminationInfo& info) override;
  void BrowserChildProcessKilled(const content::ChildProcessData& data,
                                 const content::ChildProcessTerminationInfo& info) override;

  // The lock holder's delivery of a later instance: runs the handler now when the application is
  // ready, else from a task posted to this thread; answers false while shutting down.
  bool DeliverSecondInstance(const std::vector<std::string>& argv,
                             const base::FilePath& cwd,
                             std::span<const uint8_t> data);

 private:
  // Emits kSecondInstanceEvent with the data turned back into a script value.
  void OnSecondInstance(const std::vector<std::string>& argv,
                        const base::FilePath& cwd,
                        const std::vector<uint8_t>& data);

  // Forgets the child, then emits kChildProcessGoneEvent with its details.
  void OnChildProcessGone(const content::ChildProcessData& data,
                          const content::ChildProcessTerminationInfo& info);

  // Runs `done` with the shell's icon of `path` (empty when there is none): at once when it is
  // cached, else once it is loaded, unless this object is gone by then.
  void LoadFileIcon(const base::FilePath& path,
                    content::IconSize size,
                    base::OnceCallback<void(gfx::MultiScaleImage)> done);

  LifecycleController* lifecycle_ = nullptr;
  std::unique_ptr<content::SingleInstanceLock> lock_;
  base::FilePath application_path_;
  ProcessMetricTable metric_table_;
  bool disable_hardware_acceleration_pending_ = false;
  bool disable_domain_blocking_pending_ = false;
  // Strong: the application's listeners must outlive the script's references to it.
  PinnedWrapper wrapper_{this};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  // The icon loads in flight answer only while this object lives.
  base::WeakPtrFactory<ApplicationObject> icon_tasks_{this};
};

// The process's object, made on the first call (thread-safe).
ApplicationObject* GetApplicationObject();

}  // namespace brindlex

namespace v8_helpers {

// Receivers of the application object's methods: a wrapper of an application object, nothing
// else.
template <>
struct Converter<brindlex::ApplicationObject*> {
  static constexpr std::string_view kExpected = "the application object";
  static bool FromV8(v8::Isolate* isolate,
                     v8::Local<v8::Value> value,
                     brindlex::ApplicationObject** out) {
    brindlex::ApplicationObject* object = brindlex::ApplicationObject::FromWrapper(isolate, value);
    if (!object)
      return false;
    *out = object;
    return true;
  }
};

}  // namespace v8_helpers

#endif  // SRC_API_APPLICATION_OBJECT_H_
