/*
 * Starts a child process for a script and represents it to the caller as an event emitter. Create
 * validates the options and builds the object, whose constructor launches the child with its
 * standard streams, a service pipe and a message channel. Messages then travel over the channel in
 * both directions, and the launch callback publishes the pid, the streams and the spawn event. The
 * end may be reported by the service pipe or by the exit report; both meet in EmitExit, which acts
 * once. Until then the object pins its own wrapper, so a running child outlives the script's
 * reference.
 */
#include "src/api/utility_process_object.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "engine/base/file.h"
#include "engine/base/logging.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/content/service_process_host.h"
#include "engine/ipc/message_pipe.h"
#include "engine/v8/converter.h"
#include "engine/v8/dictionary.h"
#include "src/api/message_port_object.h"
#include "src/bindings/call_script_method.h"
#include "src/bindings/event_emission.h"
#include "src/bindings/event_emitter.h"
#include "src/bindings/file_path_converter.h"
#include "src/bindings/object_template_builder.h"
#include "src/bindings/script_error_thrower.h"
#include "src/bindings/script_list_converter.h"
#include "src/bindings/script_method.h"
#include "src/bindings/structured_clone.h"
#include "src/bindings/transferable_message.h"
#include "src/common/exit_codes.h"
#include "src/ipc/message_port_message.h"
#include "src/startup/builtin_modules.h"
#include "src/startup/script_runtime_utilities.h"

namespace brindlex {

namespace {

// Where an ignored output stream of the child is sent.
constexpr char kNullDevice[] = "/dev/null";

// The value under `key` of `object` when the key exists there (own or inherited); nothing
// otherwise, also when reading it threw.
std::optional<v8::Local<v8::Value>> PresentValue(v8::Isolate* isolate,
                                                 v8::Local<v8::Object> object,
                                                 std::string_view key) {
  // Has is asked before Get so that a missing key differs from one holding undefined: the latter
  // counts as present and goes on to the caller's type check.
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  const v8::Local<v8::String> name = v8_helpers::StringToV8(isolate, key);
  bool has = false;
  v8::Local<v8::Value> value;
  if (!object->Has(context, name).To(&has) || !has || !object->Get(context, name).ToLocal(&value))
    return std::nullopt;
  return value;
}

// An object of strings; arrays and functions are not environments.
bool EnvironmentMapFromValue(v8::Isolate* isolate,
                             v8::Local<v8::Value> value,
                             std::map<std::string, std::string>* out) {
  // Arrays and functions are objects too, so they are ruled out before the map conversion could
  // accept their properties.
  return !value->IsArray() && !value->IsFunction() && StringMapFromValue(isolate, value, out);
}

// Matching is exact: "pipe" gives kPipe, but "Pipe" falls through to kInherit.
StdioMode StdioModeFromWord(std::string_view word) {
  if (word == kStdioPipeWord)
    return StdioMode::kPipe;
  if (word == kStdioIgnoreWord)
    return StdioMode::kIgnore;
  // Any other word, a different letter case included.
  return StdioMode::kInherit;
}

// Reads the nested options into `params` and `options`; false (a TypeError thrown) when a checked
// key holds what it may not.
bool ReadNestedOptions(v8::Isolate* isolate,
                       v8::Local<v8::Object> nested,
                       UtilityScriptParams* params,
                       UtilityLaunchOptions* options) {
  // Two grades of strictness apply: env and execArgv throw when they hold the wrong thing, while
  // the later keys keep their defaults. Create stops on false before an object exists, so a
  // TypeError here means no child was started.
  ScriptErrorThrower thrower(isolate);
  if (auto env = PresentValue(isolate, nested, kUtilityEnvKey);
      env && !EnvironmentMapFromValue(isolate, *env, &options->environment)) {
    thrower.ThrowTypeError(kUtilityEnvError);
    return false;
  }
  if (auto exec_argv = PresentValue(isolate, nested, kUtilityExecArgvKey);
      exec_argv && !StringListFromValue(isolate, *exec_argv, &params->runtime_option_arguments)) {
    thrower.ThrowTypeError(kUtilityExecArgvError);
    return false;
  }
  // A name that is no string is passed over; Launch then finds display_name empty and uses the
  // default name.
  if (auto name = PresentValue(isolate, nested, kUtilityServiceNameKey);
      name && (*name)->IsString())
    v8_helpers::ConvertFromV8(isolate, *name, &options->display_name);
  if (auto cwd = PresentValue(isolate, nested, kUtilityCwdKey))
    FilePathFromValue(isolate, *cwd, &options->current_directory);
  // The defaults in stream order: stdin, stdout, stderr. A stdio option that is no list of strings
  // leaves all three in force.
  std::vector<std::string> words = {std::string(kStdioIgnoreWord), std::string(kStdioInheritWord),
                                    std::string(kStdioInheritWord)};
  if (auto stdio = PresentValue(isolate, nested, kUtilityStdioKey)) {
    std::vector<std::string> given;
    if (StringListFromValue(isolate, *stdio, &given)) {
      // A shorter list keeps the defaults of the streams it leaves out.
      for (size_t i = 0; i < given.size() && i < words.size(); ++i)
        words[i] = given[i];
    }
  }
  // The cast relies on StdioStream numbering its values 0 to 2 in the same order as `words`.
  for (int stream = 0; stream < 3; ++stream)
    options->stdio[static_cast<StdioStream>(stream)] = StdioModeFromWord(words[stream]);
  if (auto allow = PresentValue(isolate, nested, kUtilityAllowUnsignedLibrariesKey);
      allow && (*allow)->IsBoolean()) {
    options->allow_loading_unsigned_libraries = (*allow)->IsTrue();
  }
  return true;
}

// Opens what the child gets as `stream`: the null device for writing, or a pipe whose write end it
// gets (`*keep` is the read end). -1 with nothing kept for an inherited stream and on failure
// (`*failed` then, logged).
int OpenChildStream(StdioMode mode, int* keep, bool* failed) {
  *keep = -1;
  // Only the child needs this descriptor, so `*keep` stays -1 and no stream is later offered to
  // the script.
  if (mode == StdioMode::kIgnore) {
    base::File null_device(base::FilePath(kNullDevice),
                           base::File::FLAG_OPEN | base::File::FLAG_WRITE);
    if (!null_device.IsValid()) {
      LOG(ERROR) << kNullDeviceLogLine << " " << errno;
      *failed = true;
      return -1;
    }
    // Releases the descriptor from the File, whose destructor would otherwise close it before the
    // child gets it.
    return null_device.TakePlatformFile();
  }
  if (mode == StdioMode::kPipe) {
    int write_fd = -1;
    if (!base::CreateStdioPipe(keep, &write_fd)) {
      LOG(ERROR) << kStdioPipeLogLine << errno;
      *failed = true;
      return -1;
    }
    return write_fd;
  }
  // An inherited stream: -1 without `*failed`, which is how callers tell it from a failure.
  return -1;
}

// Only handle0 leaves the function. The other end is destroyed with `pipe` on return, so whoever
// receives this endpoint finds its peer closed.
PendingInterfaceEndpoint ClosedInterfaceEndpoint() {
  ipc::MessagePipe pipe;
  return PendingInterfaceEndpoint(std::move(pipe.handle0), 0);
}

// Accepts -1, the mark for no descriptor, so callers can clean up without testing each one.
void CloseIfOpen(int fd) {
  if (fd >= 0)
    ::close(fd);
}

}  // namespace

// static
void UtilityProcessObject::Create(v8_helpers::Arguments* arguments) {
  // All checks come before the object is made, because its constructor already launches the child.
  // An exception thrown up to that point leaves no process behind.
  v8::Isolate* isolate = arguments->isolate();
  v8::Local<v8::Value> first;
  if (!arguments->GetNext(&first) || !first->IsObject()) {
    ScriptErrorThrower(isolate).ThrowTypeError(kUtilityOptionsError);
    return;
  }
  v8::Local<v8::Object> given = first.As<v8::Object>();
  UtilityScriptParams params;
  UtilityLaunchOptions options;
  // A path that does not convert leaves script_path empty and throws nothing here.
  if (auto path = PresentValue(isolate, given, kUtilityScriptPathKey)) {
    base::FilePath script_path;
    if (FilePathFromValue(isolate, *path, &script_path))
      params.script_path = base::UTF8ToUTF16(script_path.value());
  }
  if (auto args = PresentValue(isolate, given, kUtilityArgsKey);
      args && !StringListFromValue(isolate, *args, &params.script_arguments)) {
    ScriptErrorThrower(isolate).ThrowTypeError(kUtilityArgsError);
    return;
  }
  // Nested options that are not an object are ignored, and the defaults of `options` stay. Only a
  // checked key inside them can end the call.
  if (auto nested = PresentValue(isolate, given, kUtilityOptionsKey);
      nested && (*nested)->IsObject() &&
      !ReadNestedOptions(isolate, nested->As<v8::Object>(), &params, &options)) {
    return;
  }
  auto* object = new UtilityProcessObject(std::move(params), std::move(options));
  v8::Local<v8::Object> wrapper;
  // If no wrapper can be made the object has no owner on the script side, so it is deleted, and
  // its destructor closes the descriptors and the service pipe.
  if (!object->CreateWrapper(isolate, GetClassTemplate(isolate)).ToLocal(&wrapper)) {
    delete object;
    return;
  }
  // The pin keeps the wrapper, and with it this object, from being collected while the child runs.
  // EmitExit releases it.
  object->pin_.Reset(isolate, wrapper);
  arguments->Return(wrapper);
}

UtilityProcessObject::UtilityProcessObject(UtilityScriptParams params,
                                           UtilityLaunchOptions options) {
  Launch(std::move(params), options);
}

UtilityProcessObject::~UtilityProcessObject() {
  // The launch and disconnect callbacks are bound to weak pointers; these are invalidated first,
  // before the members those callbacks use are taken down.
  weak_factory_.InvalidateWeakPtrs();
  // Descriptors that no stream took.
  CloseIfOpen(stdout_fd_);
  CloseIfOpen(stderr_fd_);
  // pid_ is 0 until OnLaunched registers the object, so a child that never got that far has no
  // entry to remove.
  if (pid_ != 0)
    UnregisterUtilityProcess(pid_, this);
  service_.reset();
  pin_.Reset();
}

// static
v8::Local<v8::FunctionTemplate> UtilityProcessObject::GetClassTemplate(v8::Isolate* isolate) {
  // No constructor is given, since instances come from Create. The emitter template is the parent,
  // which is where the wrapper's emit method comes from.
  return GetOrCreateClassTemplate(isolate, &kWrapperInfo, /*constructor=*/nullptr,
                                  &BuildClassTemplate, GetEmitterObjectTemplate(isolate));
}

// static
void UtilityProcessObject::BuildClassTemplate(v8::Isolate* isolate,
                                              v8::Local<v8::FunctionTemplate> class_template) {
  ScriptObjectTemplateBuilder(isolate, class_template->PrototypeTemplate(), kUtilityProcessTypeName)
      .SetMethod(kUtilityProcessPostMethod, &UtilityProcessObject::Post)
      .SetMethod(kUtilityProcessKillMethod, &UtilityProcessObject::Kill)
      .SetProperty(kUtilityProcessPidProperty, &UtilityProcessObject::GetPid);
}

// Opens the streams first, as they can fail before anything is started, then launches the process,
// then queues the start call on the service pipe. Returns false only when a stream could not be
// opened.
bool UtilityProcessObject::Launch(UtilityScriptParams params, const UtilityLaunchOptions& options) {
  bool failed = false;
  int child_stdout = -1;
  int child_stderr = -1;
  if (auto it = options.stdio.find(StdioStream::kStdout); it != options.stdio.end())
    child_stdout = OpenChildStream(it->second, &stdout_fd_, &failed);
  // Not tried once stdout has failed: the launch is given up anyway.
  if (auto it = options.stdio.find(StdioStream::kStderr); !failed && it != options.stdio.end())
    child_stderr = OpenChildStream(it->second, &stderr_fd_, &failed);
  // Both ends of whatever was opened are closed. The kept ends are also set to -1, so that the
  // destructor does not close the same numbers again, by which time they could belong to other
  // files.
  if (failed) {
    CloseIfOpen(child_stdout);
    CloseIfOpen(child_stderr);
    CloseIfOpen(std::exchange(stdout_fd_, -1));
    CloseIfOpen(std::exchange(stderr_fd_, -1));
    return false;
  }

  content::ServiceProcessHost::Options launch;
  launch.display_name = options.display_name.empty() ? base::UTF8ToUTF16(kUtilityDefaultDisplayName)
                                                     : options.display_name;
  // Copied rather than moved, because params is sent to the child as a whole further down.
  launch.extra_switches = params.runtime_option_arguments;
  launch.current_directory = options.current_directory;
  launch.environment = options.environment;
  // An empty map lets the child inherit the main process's environment.
  launch.clear_environment = !options.environment.empty();
  launch.stdout_fd = child_stdout;
  launch.stderr_fd = child_stderr;
  launch.sandbox_type = content::SandboxType::kService;
  // The pid is not known when Launch returns. It arrives through this callback, and until then
  // Kill returns false and the pid property is undefined.
  launch.process_callback = base::BindOnce(
      [](UtilityProcessObject* self, const base::Process& process) { self->OnLaunched(process); },
      weak_factory_.GetWeakPtr());
  content::ServiceProcessHost::Launch(service_.BindNewPipeAndPassReceiver(), std::move(launch));
  // The child has its copies now.
  CloseIfOpen(child_stdout);
  // Keeping a write end open here would stop the reader of a piped stream from ever seeing its
  // end, even after the child has exited.
  CloseIfOpen(child_stderr);
  service_.set_disconnect_with_reason_handler(base::BindOnce(
      [](UtilityProcessObject* self, const std::optional<ipc::DisconnectReason>& reason) {
        self->OnDisconnected(reason);
      },
      weak_factory_.GetWeakPtr()));

  ipc::MessagePortDescriptorPair pair;
  // One port of the pair stays here and the other goes into the start parameters, making this
  // object and the child's parent port the two ends of one channel.
  channel_.Entangle(pair.TakePort0());
  channel_.Start();
  params.parent_port = pair.TakePort1();
  // The interface carries both network endpoints always. The main process's network service has
  // no interfaces that a child can reach yet: the ends given are closed pipes meanwhile, so the
  // child's network access fails at once rather than waiting.
  params.url_loader_factory = ClosedInterfaceEndpoint();
  params.network_context = ClosedInterfaceEndpoint();
  // Last, since it moves params away: the port and both network endpoints have to be in place by
  // now.
  service_->StartScriptService(std::move(params));
  return true;
}

// Registration under the pid comes first and does not depend on the script, so the exit report can
// find this object even if the isolate is gone. The stream events precede the spawn event, so a
// spawn listener already finds the streams that could be made.
void UtilityProcessObject::OnLaunched(const base::Process& process) {
  pid_ = process.Pid();
  RegisterUtilityProcess(pid_, this);
  if (!isolate())
    return;
  // This is entered from native code, with no script call around it to supply a handle scope.
  v8::HandleScope handle_scope(isolate());
  if (stdout_fd_ != -1) {
    // The number is copied because DefineStream sets the field to -1 on success, and the event
    // still has to carry the real descriptor.
    const int fd = stdout_fd_;
    DefineStream(kUtilityStdoutProperty, &stdout_fd_);
    Emit(kUtilityStdoutEvent, {v8::Integer::New(isolate(), fd)});
  }
  if (stderr_fd_ != -1) {
    const int fd = stderr_fd_;
    DefineStream(kUtilityStderrProperty, &stderr_fd_);
    Emit(kUtilityStderrEvent, {v8::Integer::New(isolate(), fd)});
  }
  Emit(kUtilitySpawnEvent, {});
}

void UtilityProcessObject::OnDisconnected(const std::optional<ipc::DisconnectReason>& reason) {
  // A pipe that broke without a reason is a child that crashed or was killed: its end comes with
  // the child-gone report once it has been reaped, which carries the real code.
  if (!reason && pid_ != 0)
    return;
  // From here on the end is reported by this method, so the pid's entry is removed to keep the
  // exit report from being looked up for it.
  if (pid_ != 0)
    UnregisterUtilityProcess(pid_, this);
  // A child that closed its pipe with a reason passes its exit code in it. Without a reason this
  // line is reached only when no pid was ever known, and the code is 0.
  const uint32_t code = reason ? reason->custom_reason : 0;
  if (!isolate())
    return;
  v8::HandleScope handle_scope(isolate());
  // The script gets the unsigned value while the comparison uses the signed one: 4294967295 is
  // emitted as such but compared as -1.
  EmitExit(v8::Integer::NewFromUnsigned(isolate(), code), static_cast<int32_t>(code));
}

// The exit report's path, for a child that ended without giving a reason on the pipe. The code
// stays signed here, unlike the one from a disconnect reason.
void UtilityProcessObject::OnUtilityProcessExit(int32_t exit_code) {
  // Its disconnect handler will not run any more.
  service_.reset();
  if (!isolate())
    return;
  v8::HandleScope handle_scope(isolate());
  EmitExit(v8::Integer::New(isolate(), exit_code), exit_code);
}

// The single place where the end becomes visible. It takes the code twice: `code` is what
// listeners receive, signed or unsigned as the caller made it, and `exit_code` serves the
// comparison.
void UtilityProcessObject::EmitExit(v8::Local<v8::Value> code, int32_t exit_code) {
  if (exited_)
    return;
  // Set before any event is emitted, so a listener that calls kill() gets false and a second
  // report of the end is dropped.
  exited_ = true;
  CloseChannel();
  // A missing script is reported as an error event before the exit event, which follows in either
  // case.
  if (exit_code == kExitCodeScriptNotFound) {
    Emit(kUtilityErrorEvent,
         {v8::Exception::Error(v8_helpers::StringToV8(isolate(), kUtilityScriptNotFoundError))});
  }
  Emit(kUtilityExitEvent, {code});
  // Released after the last event, because the emitting above still needs the wrapper. From now on
  // the script's own references decide how long the object lives.
  pin_.Reset();
}

void UtilityProcessObject::CloseChannel() {
  channel_.Close();
}

// Everything is checked and serialized before the one Send at the end, so a call that throws sends
// nothing. It does not look at the pid, so a script may post before the spawn event.
void UtilityProcessObject::Post(v8_helpers::Arguments* arguments) {
  if (!service_.is_connected() || !channel_.IsEntangled())
    return;
  v8::Isolate* isolate = arguments->isolate();
  TransferableMessage message;
  v8::Local<v8::Value> value;
  // A value that cannot be cloned ends the call here, before the transfer list is read.
  if (arguments->GetNext(&value) && !SerializeScriptValue(isolate, value, &message.message))
    return;
  std::vector<MessagePortObject*> ports;
  v8::Local<v8::Value> transfer;
  // Undefined is treated like a missing list, but null is not an array and throws the TypeError.
  if (arguments->GetNext(&transfer) && !transfer->IsUndefined()) {
    if (!transfer->IsArray()) {
      ScriptErrorThrower(isolate).ThrowTypeError(kUtilityTransferError);
      return;
    }
    if (!MessagePortListFromValue(isolate, transfer, /*self=*/nullptr, &ports))
      return;
  }
  bool threw = false;
  // Turns the port objects into the descriptors that travel with the message. `threw` is the sign
  // of a refusal; an empty result is also what a call without ports gives.
  std::vector<ipc::MessagePortDescriptor> descriptors =
      CheckTransferList(isolate, std::move(ports), &threw);
  if (threw)
    return;
  message.SetPorts(std::move(descriptors));
  channel_.Send(EncodeMessagePortMessage(std::move(message)));
}

// Asks for termination and returns whether the request went through, not whether the child is
// gone. It leaves exited_ alone, so the exit event still comes from the later report.
bool UtilityProcessObject::Kill() {
  // pid_ keeps its number after the end, so exited_ is tested as well: the system may have given
  // that number to another process.
  if (pid_ == 0 || exited_)
    return false;
  base::Process process = base::Process::Open(pid_);
  if (!process.IsValid())
    return false;
  // The result is stored first because the next line moves `process` away.
  const bool terminated = process.Terminate(/*exit_code=*/0, /*wait=*/false);
  base::EnsureProcessTerminated(std::move(process));
  return terminated;
}

// Undefined until the child has been launched; afterwards the number stays, also once the child
// has exited.
v8::Local<v8::Value> UtilityProcessObject::GetPid(v8::Isolate* isolate) const {
  if (pid_ == 0)
    return v8::Undefined(isolate);
  return v8::Integer::New(isolate, pid_);
}

// The child's side of the conversation: decodes one message and emits it. False means that it
// could not be decoded, or that no isolate, wrapper or context was left to receive it.
bool UtilityProcessObject::OnPortMessage(ipc::Message* message) {
  TransferableMessage transferable;
  if (!DecodeMessagePortMessage(message, &transferable) || !isolate())
    return false;
  v8::HandleScope handle_scope(isolate());
  v8::Local<v8::Object> wrapper = GetWrapper();
  v8::Local<v8::Context> context;
  if (wrapper.IsEmpty() || !wrapper->GetCreationContext().ToLocal(&context))
    return false;
  // Entered before the value is deserialized, so that the objects made from the message belong to
  // the wrapper's own context.
  v8::Context::Scope context_scope(context);
  // Ports the child sends are not handed to the script: they go with the record.
  v8::Local<v8::Value> value = DeserializeScriptValue(isolate(), transferable.message);
  Emit(kUtilityMessageEvent, {value});
  return true;
}

// Turns a kept read end into a stream object on the wrapper, using a function that the script
// runtime stored on `process`. Ownership follows `*fd`: on an early return it is unchanged and the
// destructor closes it, while on success it is -1.
void UtilityProcessObject::DefineStream(std::string_view property, int* fd) {
  v8::Local<v8::Object> wrapper = GetWrapper();
  v8::Local<v8::Context> context;
  if (wrapper.IsEmpty() || !wrapper->GetCreationContext().ToLocal(&context))
    return;
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Value> process;
  v8::Local<v8::Value> make;
  // The function sits under a private key, which ordinary property access from scripts cannot see.
  // ForApi finds the same key for the same name throughout the isolate.
  const v8::Local<v8::Private> key =
      v8::Private::ForApi(isolate(), v8_helpers::StringToV8(isolate(), kStreamFromDescriptorKey));
  if (!context->Global()
           ->Get(context, v8_helpers::StringToV8(isolate(), "process"))
           .ToLocal(&process) ||
      !process->IsObject() || !process.As<v8::Object>()->GetPrivate(context, key).ToLocal(&make) ||
      !make->IsFunction()) {
    return;
  }
  v8::Local<v8::Value> argument = v8::Integer::New(isolate(), *fd);
  v8::Local<v8::Value> stream;
  // If the function throws, no stream took the descriptor, so `*fd` must keep its number.
  if (!make.As<v8::Function>()
           ->Call(context, v8::Undefined(isolate()), 1, &argument)
           .ToLocal(&stream))
    return;
  // The stream closes the descriptor from now on.
  *fd = -1;
  // Read-only, so an assignment by the script cannot replace the stream.
  wrapper
      ->DefineOwnProperty(context, v8_helpers::StringToV8(isolate(), property), stream,
                          v8::ReadOnly)
      .Check();
}

// Callers need an open handle scope, since the arguments are local handles. Without a wrapper or
// its context the event is dropped silently.
void UtilityProcessObject::Emit(std::string_view event,
                                std::vector<v8::Local<v8::Value>> arguments) {
  v8::Local<v8::Object> wrapper = GetWrapper();
  v8::Local<v8::Context> context;
  if (wrapper.IsEmpty() || !wrapper->GetCreationContext().ToLocal(&context))
    return;
  v8::Context::Scope context_scope(context);
  // The name goes in front because the wrapper's emit method takes the event name as its first
  // argument, so {code} becomes name, code.
  arguments.insert(arguments.begin(), v8_helpers::StringToV8(isolate(), event));
  CallScriptMethod(isolate(), wrapper, kEmitMethodName, std::move(arguments));
}

void InitializeUtilityProcessModule(v8::Local<v8::Object> exports,
                                    v8::Local<v8::Value> module,
                                    v8::Local<v8::Context> context,
                                    void* priv) {
  // The module exports a function rather than the class, so scripts obtain instances through
  // Create and its checks.
  SetScriptMethod(v8_helpers::Dictionary(context->GetIsolate(), exports),
                  kUtilityProcessStartFunction, &UtilityProcessObject::Create);
}

// Only offers the initialiser under the module's name; the exports are filled when
// InitializeUtilityProcessModule is run.
void RegisterUtilityProcessModule() {
  ProvideBuiltinModule(kUtilityProcessModuleName, &InitializeUtilityProcessModule);
}

}  // namespace brindlex
