/*
 * Runs the application's life from launch to shutdown as a small state machine over quitting_,
 * exiting_ and shut_down_. A quit asks the observers, closes the windows, asks again and then
 * shuts down; an exit hands over its code, destroys the windows and shuts down without asking.
 * When windows are open, both stop halfway and resume when the window registry reports that the
 * last one is gone. LifecycleShutdown() is the common end: it tells the observers once and posts
 * the quit closure. The launch notices, the ready promise, the name and version and the badge sit
 * beside this path.
 */
#include "src/browser/lifecycle_controller.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "engine/base/file_path.h"
#include "engine/base/files.h"
#include "engine/base/logging.h"
#include "engine/base/path_service.h"
#include "engine/base/task_runner.h"
#include "engine/content/embedder_paths.h"
#include "engine/v8/arguments.h"
#include "src/bindings/script_promise.h"
#include "src/browser/badge_manager.h"
#include "src/startup/application_info.h"

namespace brindlex {

namespace {

LifecycleController* g_lifecycle_controller = nullptr;

// Posts the closure instead of running it, so the code that asked for the shutdown returns before
// the main loop is told to stop.
void PostToCurrentThread(base::OnceClosure closure) {
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(FROM_HERE, std::move(closure));
}

// The main loop cannot take the code yet: the process ends now, as a C program that calls exit()
// does (buffered output is written, exit hooks such as the archive temporary folder's run).
[[noreturn]] void EndProcessWithExitCode(int exit_code) {
  std::fflush(nullptr);
  std::exit(exit_code);
}

}  // namespace

LifecycleController::LifecycleController(ExitCodeOffer offer_exit_code)
    : offer_exit_code_(std::move(offer_exit_code)) {
  CHECK(!g_lifecycle_controller) << "one lifecycle controller per process ";
  AddOpenWindowObserver(this);
  g_lifecycle_controller = this;
}

LifecycleController::~LifecycleController() {
  g_lifecycle_controller = nullptr;
  RemoveOpenWindowObserver(this);
}

void LifecycleController::AddObserver(LifecycleObserver* observer) {
  observers_.AddObserver(observer);
}

void LifecycleController::RemoveObserver(LifecycleObserver* observer) {
  observers_.RemoveObserver(observer);
}

void LifecycleController::LifecycleQuit() {
  if (quitting_)
    return;
  // Set before any window closes, so that LifecycleAllWindowsClosed() continues the quit instead
  // of reporting an ordinary last close.
  quitting_ = LifecycleBeforeQuit();
  if (!quitting_)
    return;
  if (!IsOpenWindowRegistryEmpty()) {
    // Continues in LifecycleAllWindowsClosed(), or ends in LifecycleWindowCloseCancelled().
    CloseEveryWindow();
    return;
  }
  // With no window open, no notice of a last close would come, so the quit goes on at once.
  LifecycleNotifyAndShutdown();
}

void LifecycleController::LifecycleExit(int exit_code) {
  // The code is offered before any state changes. With nobody to take it, or a refusal, the
  // process ends here and no observer hears of it.
  if (!offer_exit_code_ || !offer_exit_code_.Run(exit_code))
    EndProcessWithExitCode(exit_code);
  // Once shut down, the code has still been handed over, and nothing else changes.
  if (shut_down_)
    return;
  // Both flags must be set before the windows go: exiting_ makes the last window's notice lead
  // straight to LifecycleShutdown(), past OnWillQuit() and its chance to prevent.
  quitting_ = true;
  exiting_ = true;
  if (IsOpenWindowRegistryEmpty()) {
    LifecycleShutdown();
    return;
  }
  // The last destroyed window completes the exit in LifecycleAllWindowsClosed().
  DestroyEveryWindow();
}

void LifecycleController::LifecycleExitWithArguments(v8_helpers::Arguments* arguments) {
  int32_t exit_code = 0;
  // A missing or unreadable argument means exit code 0.
  if (!arguments->GetNext(&exit_code))
    exit_code = 0;
  LifecycleExit(exit_code);
}

// Every observer is asked, even after one has prevented the quit. They share one flag, so a later
// observer sees an earlier answer and can change it.
bool LifecycleController::LifecycleBeforeQuit() {
  bool prevent_default = false;
  for (LifecycleObserver& observer : observers_)
    observer.OnBeforeQuit(&prevent_default);
  return !prevent_default;
}

void LifecycleController::LifecycleNotifyAndShutdown() {
  if (shut_down_)
    return;
  bool prevent_default = false;
  for (LifecycleObserver& observer : observers_)
    observer.OnWillQuit(&prevent_default);
  if (prevent_default) {
    // The windows may already be gone by now, but the application runs on, and clearing the flag
    // lets a later LifecycleQuit() start over from the first question.
    quitting_ = false;
    return;
  }
  LifecycleShutdown();
}

void LifecycleController::LifecycleShutdown() {
  if (shut_down_)
    return;
  // Set before the observers run, so a quit or exit requested from OnQuit() cannot shut down a
  // second time.
  shut_down_ = true;
  quitting_ = true;
  for (LifecycleObserver& observer : observers_)
    observer.OnQuit();
  // The closure may not be there yet; LifecycleSetQuitClosure() then posts it as soon as it
  // arrives.
  if (quit_closure_)
    PostToCurrentThread(std::move(quit_closure_));
}

void LifecycleController::LifecycleSetQuitClosure(base::OnceClosure quit_closure) {
  if (shut_down_) {
    PostToCurrentThread(std::move(quit_closure));
    return;
  }
  quit_closure_ = std::move(quit_closure);
}

void LifecycleController::LifecycleAllWindowsClosed() {
  // exiting_ is tested first because an exit sets quitting_ too, and the second branch would let
  // observers prevent it.
  if (exiting_) {
    LifecycleShutdown();
  } else if (quitting_) {
    LifecycleNotifyAndShutdown();
  } else {
    for (LifecycleObserver& observer : observers_)
      observer.OnAllWindowsClosed();
  }
}

void LifecycleController::LifecycleWindowCloseCancelled() {
  // Leaves exiting_ alone, so an exit under way still completes with the last window.
  quitting_ = false;
}

void LifecycleController::LifecycleWillFinishLaunching() {
  for (LifecycleObserver& observer : observers_)
    observer.OnWillFinishLaunching();
}

void LifecycleController::LifecycleFinishLaunching(base::Value::Dict launch_info) {
  base::FilePath user_data;
  if (base::PathService::Get(content::DIR_USER_DATA, &user_data) &&
      !base::CreateDirectory(user_data))
    LOG(WARNING) << "cannot create the user-data folder " << user_data.value();
  // Set before the promise resolves and the observers run, so LifecycleWhenReady() called from one
  // of them returns a resolved promise.
  ready_ = true;
  if (ready_promise_)
    ready_promise_->Resolve();
  // Each observer gets a dictionary of its own and may change or keep it.
  for (LifecycleObserver& observer : observers_)
    observer.OnFinishLaunching(launch_info.Clone());
}

// The promise is made on first request and shared by later callers. Asked for before launch ends,
// it waits for LifecycleFinishLaunching(); asked for afterwards, it is resolved on creation.
v8::Local<v8::Promise> LifecycleController::LifecycleWhenReady(v8::Isolate* isolate) {
  if (!ready_promise_) {
    ready_promise_ = std::make_unique<ScriptPromise>(isolate);
    if (ready_)
      ready_promise_->Resolve();
  }
  return ready_promise_->GetHandle();
}

void LifecycleController::LifecyclePreThreadsNotify() {
  for (LifecycleObserver& observer : observers_)
    observer.OnPreCreateThreads();
}

void LifecycleController::LifecyclePreMainLoopNotify() {
  for (LifecycleObserver& observer : observers_)
    observer.OnPreMainMessageLoopRun();
}

void LifecycleController::LifecycleNotifyEvent() {
  for (LifecycleObserver& observer : observers_)
    observer.OnAccessibilitySupportChanged();
}

void LifecycleController::LifecycleFocusFirstVisibleWindow() {
  for (OpenWindow* window : GetOpenWindows()) {
    if (window->IsWindowVisible()) {
      window->FocusWindow(true);
      return;
    }
  }
}

std::string LifecycleController::LifecycleGetName() const {
  return ApplicationDisplayName();
}

void LifecycleController::LifecycleSetName(std::string name) {
  ApplicationNameOverride() = std::move(name);
}

std::string LifecycleController::LifecycleGetVersion() const {
  return ApplicationVersion();
}

void LifecycleController::LifecycleSetVersion(std::string version) {
  ApplicationVersionOverride() = std::move(version);
}

void LifecycleController::OnWindowCloseCancelled(OpenWindow* window) {
  LifecycleWindowCloseCancelled();
}

void LifecycleController::OnAllWindowsClosed() {
  LifecycleAllWindowsClosed();
}

LifecycleController* LifecycleControllerGet() {
  return g_lifecycle_controller;
}

// No count and a count of 0 both store 0 but differ in the label: 0 gives an empty one, while no
// count goes to BadgeLabelFormat(), because an empty optional does not equal 0. A count of 5
// stores 5 and gets its label there too.
void LifecycleController::SetTaskbarBadge(std::optional<int32_t> count) {
  // TODO: the taskbar button's overlay icon drawing badge_label_, with the platform layer.
  badge_count_ = count.value_or(0);
  badge_label_ = count == 0 ? std::string() : BadgeLabelFormat(count);
}

}  // namespace brindlex
