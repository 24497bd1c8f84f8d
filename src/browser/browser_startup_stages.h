// BrowserStartupStages: the runtime's stages of the engine's browser main loop in the main
// process (engine/content/browser_main_parts.h has the engine's order). The engine asks the
// embedder browser client for one object when its main loop starts, calls the hooks below while it
// brings the process up, runs the main message loop, tears the process down, and deletes the
// object last.
//
//    1 StartupEarlyInit            the field-trial registry; answers the exit code when one is
//                                  engaged (never this early)
//    2 StartupPostEarlyInit        Node's per-process set-up, the script engine environment, the
//                                  application located, the main process's Node environment made
//                                  and loaded (the application's main script runs here, and the
//                                  Node loop is pumped until it has loaded), the feature list and
//                                  field trials, logging set up again, the local state
//    3 StartupToolkitReady         (the views layer joins here)
//    4 StartupMessageLoopHook      (the operating system's data encryption joins here)
//    5 StartupBeforeThreads        locales, the process services' pre-threads step, pre-threads
//                                  to the lifecycle observers; answers 0, or the start-up failure
//                                  code when there is no application to run
//    6 StartupAfterThreads         a set-up task on the IO thread
//    7 StartupBeforeMainLoop       the crash handler is started (through the delegate, without
//                                  waiting for it; unless the crash reporter's start did) and
//                                  learns the crash folder; the Node loop starts polling inside
//                                  the main message loop; the
//                                  extension clients, the web-UI factory and remote debugging
//                                  (through the delegate); will-finish-launching, finish-launching
//                                  (ready) and pre-main-loop to the lifecycle observers; answers
//                                  the exit code when engaged
//    8 StartupWillRunMainLoop      the exit code is engaged with 0; the loop's quit closure goes
//                                  to the lifecycle controller
//    9 StartupAfterMainLoop        the lifecycle shuts down unless it has (a loop that ran out
//                                  of work: quit is still heard); download managers shut down,
//                                  script-started utility processes reported exited (through
//                                  the delegate); the Node environment
//                                  ends its loop, is stopped and released; the sessions are
//                                  destroyed, the default one last (through the delegate); the
//                                  local state commits; remote debugging stops
//   10 StartupAfterThreadsStopped  the extension clients are deleted (through the delegate)
//
// The exit code: empty from construction until hook 8 engages it with 0. StartupSetExitCode()
// refuses while it is empty (the lifecycle controller then ends the process at once); afterwards
// it writes the code into the engine main loop's result code and keeps it. process.exit(n) in the
// main process's Node environment goes the same way (LifecycleExit). Hook 7 runs the Node loop's
// first pass, so a timer that is due by then runs before hook 8: process.exit() in it ends the
// process at once too.
//
// Ownership: the engine's main loop owns the object. The object owns the process services, the
// lifecycle controller, the Node integration of the main process, the script engine environment,
// the Node environment (a shared handle, released after the loop) and the delegate. Code anywhere
// in the main process reaches it through StartupStagesGet() while it lives.
//
// Threading: every hook and method runs on the UI thread (the primary thread).
#ifndef SRC_BROWSER_BROWSER_STARTUP_STAGES_H_
#define SRC_BROWSER_BROWSER_STARTUP_STAGES_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/callback.h"
#include "engine/content/browser_main_parts.h"
#include "engine/content/content_switches.h"
#include "engine/content/file_icon_manager.h"
#include "engine/ui/views_delegate.h"
#include "src/common/exit_codes.h"

namespace base {
class FieldTrialList;
class RunLoop;
}  // namespace base

namespace brindlex {

class BrowserProcessServices;
class LifecycleController;
class NodeEnvironment;
class NodeIntegration;
class ScriptEngineEnvironment;

// Remote debugging over a pipe, or on a port of the loopback address; with both, the pipe wins.
inline constexpr std::string_view kRemoteDebuggingPipeSwitch = "remote-debugging-pipe";
inline constexpr std::string_view kRemoteDebuggingPortSwitch = "remote-debugging-port";

// The locale when neither the language switch nor the platform names one.
inline constexpr std::string_view kDefaultApplicationLocale = "en-US";

// The platform's configured locale: the first of LC_ALL, LC_MESSAGES and LANG that is set, as a
// language tag ("de_CH.UTF-8" is "de-CH"); kDefaultApplicationLocale for "C", "POSIX" or none.
std::string PlatformLocale();
// The application locale: the requested one (the language switch) as a language tag, else the
// platform's. Text that is no plain tag (ASCII letters, digits and inner dashes) does not count.
std::string ApplicationLocaleFor(std::string_view requested, std::string_view platform_locale);

// What the line on standard error that gives the reason starts with (after "brindlex: ").
inline constexpr std::string_view kStartupFailurePrefix = "no application to run: ";

// What the stages reach of the areas that are built beside or above them: sessions, extensions,
// remote debugging, utility processes, the browser client. The embedder browser client gives the
// stages an implementation; each method does nothing by default, so that an implementation fills
// in what exists. Every method runs on the UI thread, at the step the comment names.
class StartupStagesDelegate {
 public:
  virtual ~StartupStagesDelegate() = default;

  // Hook 7, first: start the crash handler process, which the main process and every child
  // register with, unless it runs already. It must not wait for the handler.
  virtual void StartCrashHandler() {}

  // Hook 5: the application locale chosen for this run (the browser client keeps it).
  virtual void ApplicationLocaleChosen(const std::string& locale) {}
  // Hook 5: the media capture dispatcher must exist from now on.
  virtual void EnsureMediaCaptureDispatcher() {}
  // Hook 7: make and install the extension clients, build the extension system's keyed
  // services and register its APIs.
  virtual void CreateExtensionClients() {}
  // Hook 7: register the runtime's web-UI controller factory with the engine.
  virtual void RegisterWebUiFactory() {}
  // Hook 7, with the pipe switch: start the remote-debugging pipe handler; `on_close` runs (on
  // any thread) when the pipe's far end closes. Answers whether it started.
  virtual bool StartDebuggingPipe(base::OnceClosure on_close) { return false; }
  // Hook 7, with the port switch and without the pipe switch.
  virtual void StartDebuggingEndpoint() {}
  // Hook 9, first: shut down every live session's download manager, in the registry's order.
  virtual void ShutDownDownloadManagers() {}
  // Hook 9: report every utility process that the script started as exited with code 0.
  virtual void ReportUtilityProcessesExited() {}
  // Hook 9, after the Node environment is gone: destroy every session context, the default
  // session last, and leave the registry empty.
  virtual void DestroySessions() {}
  // Hook 9, last, when the pipe handler started.
  virtual void StopDebuggingPipe() {}
  // Hook 10: delete the embedder extension client (and clear the process-wide pointer to it).
  virtual void DeleteExtensionClients() {}
};

// Makes the views layer's process-wide delegate, whose class lives above this layer; the
// executable gives it before the main process starts. Without one the toolkit runs without a
// delegate.
using ToolkitDelegateFactory = std::unique_ptr<views::ViewsDelegate> (*)();
void SetToolkitDelegateFactory(ToolkitDelegateFactory factory);

class BrowserStartupStages : public content::BrowserMainParts {
 public:
  // `delegate` may be null (nothing beside the stages is wired in).
  explicit BrowserStartupStages(std::unique_ptr<StartupStagesDelegate> delegate = nullptr);
  BrowserStartupStages(const BrowserStartupStages&) = delete;
  BrowserStartupStages& operator=(const BrowserStartupStages&) = delete;
  ~BrowserStartupStages() override;

  // The process's stages while they live, else null.
  static BrowserStartupStages* StartupStagesGet();

  // See the file comment: false (and nothing changed) before hook 8.
  bool StartupSetExitCode(int exit_code);
  // The engaged exit code, else 0.
  int StartupExitCode() const { return exit_code_.value_or(0); }

  // The hooks, in the engine's order (the BrowserMainParts overrides call them).
  int StartupEarlyInit();
  void StartupPostEarlyInit();
  void StartupToolkitReady();
  void StartupMessageLoopHook();
  int StartupBeforeThreads();
  void StartupAfterThreads();
  int StartupBeforeMainLoop();
  void StartupWillRunMainLoop(base::RunLoop* run_loop);
  void StartupAfterMainLoop();
  void StartupAfterThreadsStopped();

  BrowserProcessServices* process_services() const { return process_services_.get(); }
  // The platform's file icons, made on the first call.
  content::FileIconManager* StartupStagesIconService();
  LifecycleController* lifecycle_controller() const { return lifecycle_controller_.get(); }
  NodeIntegration* node_integration() const { return node_integration_.get(); }
  ScriptEngineEnvironment* script_engine_environment() const {
    return script_engine_environment_.get();
  }
  // From hook 2 to hook 9, else null.
  NodeEnvironment* node_environment() const { return node_environment_.get(); }
  StartupStagesDelegate* delegate() const { return delegate_.get(); }
  // Empty while start-up goes well; the reason it cannot run an application otherwise.
  const std::string& startup_failure() const { return startup_failure_; }

 private:
  // content::BrowserMainParts:
  int PreEarlyInitialization() override;
  void PostEarlyInitialization() override;
  void ToolkitInitialized() override;
  void PreCreateMainMessageLoop() override;
  int PreCreateThreads() override;
  void PostCreateThreads() override;
  int PreMainMessageLoopRun() override;
  void WillRunMainMessageLoop(std::unique_ptr<base::RunLoop>& run_loop) override;
  void PostMainMessageLoopRun() override;
  void PostDestroyThreads() override;

  // Steps of StartupPostEarlyInit.
  bool CreateNodeEnvironment();
  void ReleaseNodeEnvironment();
  // Posted to the UI thread when the debugging pipe closes.
  static void QuitFromDebuggingPipe();

  std::unique_ptr<StartupStagesDelegate> delegate_;
  // Made when the toolkit is ready, before any widget; gone with the views layer at the end.
  std::unique_ptr<views::ViewsDelegate> toolkit_delegate_;
  std::unique_ptr<BrowserProcessServices> process_services_;
  std::unique_ptr<content::FileIconManager> icon_service_;
  std::optional<int> exit_code_;
  std::unique_ptr<NodeIntegration> node_integration_;
  std::unique_ptr<ScriptEngineEnvironment> script_engine_environment_;
  std::shared_ptr<NodeEnvironment> node_environment_;
  std::unique_ptr<LifecycleController> lifecycle_controller_;
  std::unique_ptr<base::FieldTrialList> field_trials_;
  bool debugging_pipe_started_ = false;
  std::string startup_failure_;
};

}  // namespace brindlex

#endif  // SRC_BROWSER_BROWSER_STARTUP_STAGES_H_
