// LifecycleController: the main process's one authority over the application's life. It knows
// whether the application is ready, quitting, exiting or shut down, runs the quit and the exit
// sequences, holds the main loop's quit closure and runs it when a sequence completes, and resolves
// the ready promise. The script-side application object observes it and turns its notifications
// into the application's events; the controller itself emits nothing to scripts.
//
// Quit (LifecycleQuit):
//   before-quit to every observer (any may prevent it: the application keeps running)
//   → when windows are open: every window is asked to close, and the sequence resumes once the
//     last one has gone (a window that refuses ends it: the application keeps running)
//   → will-quit (preventable likewise) → LifecycleShutdown.
// Exit with a code (LifecycleExit): the code is offered to the start-up stages. Before the main
// loop can take it (the stages refuse), the process ends at once with the code and nothing else
// happens. Afterwards no preventable step runs: open windows are destroyed, then shutdown.
// Shutdown (LifecycleShutdown), once: quit to every observer, then the stored quit closure is
// posted to the current thread's default task runner (a closure stored after shutdown is posted
// at once, so a quit requested before the main loop runs ends the loop as soon as it starts).
//
//   state      quitting  exiting  shut down   entered by
//   running    false     false    false       construction, a prevented before-quit or will-quit,
//                                             a window that refused to close
//   quitting   true      false    false       LifecycleQuit with nobody preventing before-quit
//   exiting    true      true     false       an accepted LifecycleExit
//   shut down  true      either   true        LifecycleShutdown (final)
//
// Ready goes from false to true once, at LifecycleFinishLaunching, whatever the quit state.
//
// Ownership: the start-up stages own the controller (one per main process); LifecycleControllerGet
// answers it while it lives. Observers are not owned and remove themselves before they go.
// Threading: UI thread only.
#ifndef SRC_BROWSER_LIFECYCLE_CONTROLLER_H_
#define SRC_BROWSER_LIFECYCLE_CONTROLLER_H_

#include <v8.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/callback.h"
#include "engine/base/observer_list.h"
#include "engine/base/values.h"
#include "src/browser/open_window_list.h"

namespace v8_helpers {
class Arguments;
}  // namespace v8_helpers

namespace brindlex {

class ScriptPromise;

// What the controller tells, in its own order. A prevent flag starts false; any observer may set
// it; every observer is called whatever an earlier one did.
class LifecycleObserver {
 public:
  virtual void OnBeforeQuit(bool* prevent_default) {}
  virtual void OnWillQuit(bool* prevent_default) {}
  // The last window closed while neither quitting nor exiting: the application decides.
  virtual void OnAllWindowsClosed() {}
  virtual void OnQuit() {}
  virtual void OnWillFinishLaunching() {}
  // `launch_info` is the observer's own copy.
  virtual void OnFinishLaunching(base::Value::Dict launch_info) {}
  virtual void OnAccessibilitySupportChanged() {}
  virtual void OnPreMainMessageLoopRun() {}
  virtual void OnPreCreateThreads() {}

 protected:
  virtual ~LifecycleObserver() = default;
};

class LifecycleController : public OpenWindowObserver {
 public:
  // Offers an exit code to whoever runs the main loop: true when it took the code (the loop will
  // end with it), false when the loop cannot take a code yet.
  using ExitCodeOffer = base::RepeatingCallback<bool(int)>;

  // Registers with the open-window list and becomes the process's controller. Without an offer
  // callback no main loop ever takes a code: every exit ends the process at once.
  explicit LifecycleController(ExitCodeOffer offer_exit_code);
  LifecycleController(const LifecycleController&) = delete;
  LifecycleController& operator=(const LifecycleController&) = delete;
  ~LifecycleController() override;

  void AddObserver(LifecycleObserver* observer);
  void RemoveObserver(LifecycleObserver* observer);

  // The sequences (see the file comment).
  void LifecycleQuit();
  void LifecycleExit(int exit_code);
  // The application object's exit(code): the first argument as a 32-bit integer, 0 when it is
  // absent or not a number.
  void LifecycleExitWithArguments(v8_helpers::Arguments* arguments);
  // True when nobody prevented before-quit.
  bool LifecycleBeforeQuit();
  void LifecycleNotifyAndShutdown();
  void LifecycleShutdown();
  void LifecycleSetQuitClosure(base::OnceClosure quit_closure);

  // The open-window list's notifications.
  void LifecycleAllWindowsClosed();
  void LifecycleWindowCloseCancelled();

  // Launching. LifecycleFinishLaunching makes the user-data folder (content::DIR_USER_DATA) when
  // it is known, sets ready, resolves the ready promise and tells the observers.
  void LifecycleWillFinishLaunching();
  void LifecycleFinishLaunching(base::Value::Dict launch_info);
  // The promise that settles once the application is ready; every call answers the same promise,
  // already resolved after launching. Made in `isolate`'s current context on the first call.
  v8::Local<v8::Promise> LifecycleWhenReady(v8::Isolate* isolate);

  void LifecyclePreThreadsNotify();
  void LifecyclePreMainLoopNotify();
  // The accessibility support changed.
  void LifecycleNotifyEvent();

  // Gives the focus to the first open window that is visible.
  void LifecycleFocusFirstVisibleWindow();

  // The application's name and version: the override when one is set, else what the platform
  // reads from the executable. An empty text removes the override.
  std::string LifecycleGetName() const;
  void LifecycleSetName(std::string name);
  std::string LifecycleGetVersion() const;
  void LifecycleSetVersion(std::string version);

  bool is_quitting() const { return quitting_; }
  bool is_exiting() const { return exiting_; }
  bool is_ready() const { return ready_; }
  bool is_shut_down() const { return shut_down_; }
  bool has_quit_closure() const { return static_cast<bool>(quit_closure_); }
  // SetTaskbarBadge: the badge of the application's taskbar button: a count of 0 removes it, no
  // count shows a mark alone, any other count the count (badge_label() is the text drawn,
  // BadgeLabelFormat in badge_manager.h).
  void SetTaskbarBadge(std::optional<int32_t> count);
  // 0 for a mark without a count.
  int badge_count() const { return badge_count_; }
  // Empty without a badge.
  const std::string& badge_label() const { return badge_label_; }
  // Kept here for the application object.
  base::Value::Dict& application_values() { return application_values_; }

 private:
  // OpenWindowObserver:
  void OnWindowCloseCancelled(OpenWindow* window) override;
  void OnAllWindowsClosed() override;

  const ExitCodeOffer offer_exit_code_;
  bool quitting_ = false;
  base::ObserverList<LifecycleObserver> observers_{base::ObserverListPolicy::kAll};
  bool exiting_ = false;
  bool ready_ = false;
  bool shut_down_ = false;
  base::OnceClosure quit_closure_;
  int badge_count_ = 0;
  std::string badge_label_;
  std::unique_ptr<ScriptPromise> ready_promise_;
  base::Value::Dict application_values_;
};

// The process's controller while it lives, else null. UI thread.
LifecycleController* LifecycleControllerGet();

}  // namespace brindlex

#endif  // SRC_BROWSER_LIFECYCLE_CONTROLLER_H_
