// UtilityProcessObject: the main process's script object for one utility process that runs a
// script of the application in a Node environment of its own (src/utility).
//
//   const { start } = process._linkedBinding('brindlex_utility_process');
//   const child = start({ scriptPath: '/app/worker.js', args: ['--fast'],
//                         options: { stdio: ['ignore', 'pipe', 'inherit'] } });
//   child.on('spawn', () => child.postMessage({ job: 1 }));
//   child.on('message', (value) => ...);
//   child.on('exit', (code) => ...);
//
// Creation reads the options, makes the message channel and the stdio pipes, and launches the
// child as a service process that serves UtilityScriptIpc; the start message goes out at once and
// the child reads it when it runs. Launched, the object emits, in order: kUtilityStdoutEvent and
// kUtilityStderrEvent with the read descriptors of the streams given as pipes, which are also
// readable streams on the object from then on (kUtilityStdoutProperty, kUtilityStderrProperty),
// then kUtilitySpawnEvent.
// Messages the child posts arrive as kUtilityMessageEvent with the value. kUtilityExitEvent comes
// once, with the code: the script's exit code (process.exit(), 1 for an uncaught exception), or,
// for a child that crashed or was killed, the code the child-gone report carries (the signal's
// number) once the child has been reaped, after the application's child-process-gone lookup; 0
// for the children still running when the main loop ends; kExitCodeServiceLaunchFailed when the
// child could not be started. A child whose script cannot be found exits with
// kExitCodeScriptNotFound and emits kUtilityErrorEvent with an Error just before its exit event.
//
// Ownership: owned by its wrapper, which the object pins until its exit event; then the wrapper's
// collection deletes it. Destruction leaves the child alone. Threading: the main thread.
#ifndef SRC_API_UTILITY_PROCESS_OBJECT_H_
#define SRC_API_UTILITY_PROCESS_OBJECT_H_

#include <v8.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/base/process.h"
#include "engine/base/weak_ptr.h"
#include "engine/ipc/message_port_endpoint.h"
#include "engine/ipc/remote.h"
#include "engine/v8/arguments.h"
#include "src/api/utility_process_registry.h"
#include "src/bindings/wrapped_native_object.h"
#include "src/ipc/interface_records.h"
#include "src/ipc/utility_script_ipc.h"

namespace brindlex {

inline constexpr char kUtilityProcessTypeName[] = "UtilityProcess";

// The module's function.
inline constexpr std::string_view kUtilityProcessStartFunction = "start";
// The object's members.
inline constexpr std::string_view kUtilityProcessPostMethod = "postMessage";
inline constexpr std::string_view kUtilityProcessKillMethod = "kill";
inline constexpr std::string_view kUtilityProcessPidProperty = "pid";
// Events.
inline constexpr std::string_view kUtilityStdoutEvent = "stdout";
inline constexpr std::string_view kUtilityStderrEvent = "stderr";
inline constexpr std::string_view kUtilitySpawnEvent = "spawn";
inline constexpr std::string_view kUtilityExitEvent = "exit";
inline constexpr std::string_view kUtilityMessageEvent = "message";
inline constexpr std::string_view kUtilityErrorEvent = "error";
static_assert(kUtilityProcessStartFunction.size() == 5);
static_assert(kUtilityStdoutEvent.size() == 6 && kUtilityStderrEvent.size() == 6);
static_assert(kUtilitySpawnEvent.size() == 5 && kUtilityExitEvent.size() == 4 &&
              kUtilityMessageEvent.size() == 7);

// The readable streams of the pipes, and the hidden key (script_utility_module.h) on the process
// object under which the main process's init script leaves the function that makes a readable
// stream from a descriptor.
inline constexpr std::string_view kUtilityStdoutProperty = "stdout";
inline constexpr std::string_view kUtilityStderrProperty = "stderr";
inline constexpr std::string_view kStreamFromDescriptorKey = "brindlex:stream-from-descriptor";

// Option keys: the options object, then its nested options.
inline constexpr std::string_view kUtilityScriptPathKey = "scriptPath";
inline constexpr std::string_view kUtilityArgsKey = "args";
inline constexpr std::string_view kUtilityOptionsKey = "options";
inline constexpr std::string_view kUtilityEnvKey = "env";
inline constexpr std::string_view kUtilityExecArgvKey = "execArgv";
inline constexpr std::string_view kUtilityServiceNameKey = "serviceName";
inline constexpr std::string_view kUtilityCwdKey = "cwd";
inline constexpr std::string_view kUtilityStdioKey = "stdio";
inline constexpr std::string_view kUtilityAllowUnsignedLibrariesKey =
    "allowLoadingUnsignedLibraries";
static_assert(kUtilityScriptPathKey.size() == 10 && kUtilityArgsKey.size() == 4 &&
              kUtilityOptionsKey.size() == 7 && kUtilityEnvKey.size() == 3 &&
              kUtilityExecArgvKey.size() == 8 && kUtilityServiceNameKey.size() == 11 &&
              kUtilityCwdKey.size() == 3 && kUtilityStdioKey.size() == 5);

// Stdio words.
inline constexpr std::string_view kStdioPipeWord = "pipe";
inline constexpr std::string_view kStdioInheritWord = "inherit";
inline constexpr std::string_view kStdioIgnoreWord = "ignore";

// Errors and log lines.
inline constexpr std::string_view kUtilityOptionsError = "Options must be an object.";
inline constexpr std::string_view kUtilityArgsError = "Invalid value for args";
inline constexpr std::string_view kUtilityEnvError = "Invalid value for env";
inline constexpr std::string_view kUtilityExecArgvError = "Invalid value for execArgv";
inline constexpr std::string_view kUtilityTransferError = "Invalid value for transfer";
inline constexpr std::string_view kUtilityScriptNotFoundError =
    "The utility process's script could not be found";
inline constexpr std::string_view kUtilityDefaultDisplayName = "Utility script child";
inline constexpr std::string_view kNullDeviceLogLine = "Cannot open the null device:";
inline constexpr std::string_view kStdioPipeLogLine = "Cannot make a pipe: ";
static_assert(kUtilityOptionsError.size() == 26 && kUtilityArgsError.size() == 22 &&
              kUtilityEnvError.size() == 21 && kUtilityExecArgvError.size() == 26 &&
              kUtilityTransferError.size() == 26 && kUtilityDefaultDisplayName.size() == 20 &&
              kNullDeviceLogLine.size() == 28 && kStdioPipeLogLine.size() == 20);

enum class StdioMode { kPipe = 0, kInherit = 1, kIgnore = 2 };
enum class StdioStream { kStdin = 0, kStdout = 1, kStderr = 2 };
using StdioMap = std::map<StdioStream, StdioMode>;

// What creation read from the options, besides the start message's parameters.
struct UtilityLaunchOptions {
  std::u16string display_name;
  StdioMap stdio;
  std::map<std::string, std::string> environment;
  base::FilePath current_directory;
  // Recorded; this platform loads no signed libraries, so nothing is refused either way.
  bool allow_loading_unsigned_libraries = false;
};

class UtilityProcessObject final : public WrappedNativeObject,
                                   public UtilityProcessExitTarget,
                                   private ipc::MessagePortEndpoint::Client {
 public:
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {kUtilityProcessTypeName};

  // The module function: (options). Throws the TypeErrors above for bad options and makes
  // nothing then.
  static void Create(v8_helpers::Arguments* arguments);

  ~UtilityProcessObject() override;

  // Script members. Post: (value?, transfer list?).
  void Post(v8_helpers::Arguments* arguments);
  bool Kill();
  v8::Local<v8::Value> GetPid(v8::Isolate* isolate) const;

  // UtilityProcessExitTarget: the child-gone report, or the end of the main loop.
  void OnUtilityProcessExit(int32_t exit_code) override;

 private:
  UtilityProcessObject(UtilityScriptParams params, UtilityLaunchOptions options);

  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate);
  static void BuildClassTemplate(v8::Isolate* isolate,
                                 v8::Local<v8::FunctionTemplate> class_template);

  // Opens the stdio pipes and the null device, launches the child and sends the start message;
  // false (logged) when a stream cannot be set up, and nothing is launched then.
  bool Launch(UtilityScriptParams params, const UtilityLaunchOptions& options);
  void OnLaunched(const base::Process& process);
  void OnDisconnected(const std::optional<ipc::DisconnectReason>& reason);
  void CloseChannel();

  // ipc::MessagePortEndpoint::Client (the parent's end of the channel):
  bool OnPortMessage(ipc::Message* message) override;
  void OnPortClosed() override {}
  void OnPortPinChanged(bool pinned) override {}

  // Unregisters, closes the channel, emits the exit event (with an Error first for a script that
  // could not be found) and lets go of the pin.
  void EmitExit(v8::Local<v8::Value> code, int32_t exit_code);
  void Emit(std::string_view event, std::vector<v8::Local<v8::Value>> arguments);
  // Defines `property` on the wrapper as a readable stream of `fd` (the stream owns it then);
  // without the init script's function the descriptor stays the object's, and is closed with it.
  void DefineStream(std::string_view property, int* fd);

  v8::Global<v8::Object> pin_;
  int pid_ = 0;
  int stdout_fd_ = -1;
  int stderr_fd_ = -1;
  bool exited_ = false;
  ipc::MessagePortEndpoint channel_{this};
  ipc::Remote<UtilityScriptIpc> service_;
  base::WeakPtrFactory<UtilityProcessObject> weak_factory_{this};
};

// The module's initialiser: kUtilityProcessStartFunction on `exports`.
void InitializeUtilityProcessModule(v8::Local<v8::Object> exports,
                                    v8::Local<v8::Value> module,
                                    v8::Local<v8::Context> context,
                                    void* priv);
// Gives the built-in module table the initialiser. Once, in the main process, before the
// built-in modules are registered.
void RegisterUtilityProcessModule();

}  // namespace brindlex

#endif  // SRC_API_UTILITY_PROCESS_OBJECT_H_
