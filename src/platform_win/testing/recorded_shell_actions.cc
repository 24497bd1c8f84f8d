/*
 * Stands in for the desktop's helpers when a command-line switch asks for it: a recorder given to
 * the shell stores each action and answers whether the helper started. The main script drains the
 * stored actions and sets that answer through a built-in module. Both sides share one Recorded,
 * and every access to its fields holds its mutex, because the shell records from its own thread.
 */
#include "src/platform_win/testing/recorded_shell_actions.h"

#include <v8.h>

#include <mutex>
#include <vector>

#include "engine/base/command_line.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/v8/dictionary.h"
#include "src/bindings/script_method.h"
#include "src/startup/builtin_modules.h"
#include "winsys/testing/shell_testing.h"

namespace brindlex::testing {
namespace {

struct Recorded {
  std::mutex lock;
  std::vector<winsys::testing::ShellAction> actions;
  bool helpers_start = true;
};

// Never destroyed, so the shell's thread can still record while the process exits.
Recorded& State() {
  static auto* state = new Recorded;
  return *state;
}

// The beep case leaves the switch to share the final return, which also gives a value outside the
// enumeration a name.
std::string_view KindName(winsys::testing::ShellAction::Kind kind) {
  switch (kind) {
    case winsys::testing::ShellAction::Kind::kOpen:
      return "open";
    case winsys::testing::ShellAction::Kind::kShowInFolder:
      return "show";
    case winsys::testing::ShellAction::Kind::kBeep:
      break;
  }
  return "beep";
}

std::vector<v8::Local<v8::Value>> TakeActions(v8::Isolate* isolate) {
  std::vector<winsys::testing::ShellAction> actions;
  {
    // Swapping empties the shared list in one step under the lock. The script objects are then
    // built without it, so the shell never waits for V8, and an action recorded meanwhile is kept
    // for the next take.
    std::lock_guard guard(State().lock);
    actions.swap(State().actions);
  }
  std::vector<v8::Local<v8::Value>> records;
  for (const winsys::testing::ShellAction& action : actions) {
    v8_helpers::Dictionary record = v8_helpers::Dictionary::CreateEmpty(isolate);
    record.Set("kind", KindName(action.kind));
    record.Set("program", action.program);
    record.Set("argument", action.argument);
    record.Set("verb", base::UTF16ToUTF8(action.verb));
    records.push_back(record.GetHandle());
  }
  return records;
}

// Affects the actions recorded from now on; those already stored had their answer when they were
// recorded.
void SetHelpersStart(bool start) {
  std::lock_guard guard(State().lock);
  State().helpers_start = start;
}

void InitializeShellTestingModule(v8::Local<v8::Object> exports,
                                  v8::Local<v8::Value> module,
                                  v8::Local<v8::Context> context,
                                  void* priv) {
  v8_helpers::Dictionary dictionary(context->GetIsolate(), exports);
  SetScriptMethod(dictionary, "takeActions", &TakeActions);
  SetScriptMethod(dictionary, "setHelpersStart", &SetHelpersStart);
}

}  // namespace

void InstallRecordedShellActionsIfAsked() {
  if (!base::CommandLine::ForCurrentProcess()->HasSwitch(kRecordedShellActionsSwitch))
    return;
  winsys::testing::SetShellActionRecorder([](const winsys::testing::ShellAction& action) {
    std::lock_guard guard(State().lock);
    // The action is stored whatever the answer, so a test that makes helpers fail can still see
    // what the shell tried to start.
    State().actions.push_back(action);
    return State().helpers_start;
  });
  LinkBuiltinModule(kShellTestingModuleName, &InitializeShellTestingModule);
}

}  // namespace brindlex::testing
