#include "engine/crash/crash_handler_client.h"

#include <signal.h>
#include <spawn.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "engine/base/logging.h"
#include "engine/base/pickle.h"
#include "engine/base/string_number_conversions.h"
#include "engine/crash/crash_handler_protocol.h"
#include "engine/crash/crash_kit_internal.h"

extern char** environ;

namespace crash_kit {

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};
constexpr int kHandlerListenFd = 3;
constexpr int kListenBacklog = 64;
// How long a crashing process waits for the handler; a handler that hangs must not keep a dead
// process alive.
constexpr int kHandlerTimeoutSeconds = 5;
// The stack below the stack pointer that a leaf function may use without moving it.
constexpr uint64_t kRedZone = 128;

std::mutex g_lock;
std::string g_socket_name;  // Guarded by g_lock.
std::atomic<int> g_socket{-1};
std::atomic<bool> g_handling{false};
char g_process_type[protocol::kProcessTypeCapacity] = {};
struct sigaction g_previous_actions[std::size(kCrashSignals)];
bool g_handlers_installed = false;  // Guarded by g_lock.
std::atomic<FirstChanceHandler> g_first_chance_handler{nullptr};

// What the signal handler sends, kept out of its stack (which may be nearly used up).
protocol::CrashBeginMessage g_begin;
char g_stack_copy[protocol::kStackCopySize];
char g_annotation_message[protocol::kMaxMessageSize];

sockaddr_un AbstractAddress(std::string_view name, socklen_t* length) {
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  // A leading NUL names the socket in the abstract namespace: nothing in the file system to make
  // or remove, and the name goes with the last descriptor.
  const size_t size = std::min(name.size(), sizeof(address.sun_path) - 1);
  std::memcpy(address.sun_path + 1, name.data(), size);
  *length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + size);
  return address;
}

void SetTimeouts(int fd) {
  timeval timeout = {kHandlerTimeoutSeconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
}

bool SendAll(int fd, const void* data, size_t size) {
  while (true) {
    const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
    if (sent >= 0)
      return static_cast<size_t>(sent) == size;
    if (errno != EINTR)
      return false;
  }
}

bool SendKind(int fd, uint32_t kind) {
  return SendAll(fd, &kind, sizeof(kind));
}

void SendAnnotation(const char* name, std::string_view value, void* context) {
  const int fd = *static_cast<int*>(context);
  const uint32_t kind = protocol::kCrashAnnotation;
  const size_t name_size = ::strlen(name);
  const size_t size =
      std::min(sizeof(kind) + name_size + 1 + value.size(), sizeof(g_annotation_message));
  if (sizeof(kind) + name_size + 1 > size)
    return;
  std::memcpy(g_annotation_message, &kind, sizeof(kind));
  std::memcpy(g_annotation_message + sizeof(kind), name, name_size + 1);
  std::memcpy(g_annotation_message + sizeof(kind) + name_size + 1, value.data(),
              size - sizeof(kind) - name_size - 1);
  SendAll(fd, g_annotation_message, size);
}

uint64_t StackPointer(const ucontext_t* context) {
#if defined(__x86_64__)
  return static_cast<uint64_t>(context->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
  return context->uc_mcontext.sp;
#else
  return 0;
#endif
}

void FillRegisters(const ucontext_t* context) {
#if defined(__x86_64__)
  static_assert(NGREG <= protocol::kMaxRegisters);
  g_begin.register_count = NGREG;
  for (int i = 0; i < NGREG; ++i)
    g_begin.registers[i] = static_cast<uint64_t>(context->uc_mcontext.gregs[i]);
#elif defined(__aarch64__)
  g_begin.register_count = protocol::kMaxRegisters;
  for (size_t i = 0; i < 31; ++i)
    g_begin.registers[i] = context->uc_mcontext.regs[i];
  g_begin.registers[31] = context->uc_mcontext.pc;
#else
  g_begin.register_count = 0;
#endif
}

// Copies the stack from below the stack pointer upwards; a copy stops where the mapping ends,
// which the kernel reports as a short read rather than a fault.
size_t CopyStack(uint64_t stack_start) {
  iovec local = {g_stack_copy, sizeof(g_stack_copy)};
  iovec remote = {reinterpret_cast<void*>(stack_start), sizeof(g_stack_copy)};
  const ssize_t copied = ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0);
  return copied > 0 ? static_cast<size_t>(copied) : 0;
}

// Tells the handler about the crash and waits until it has written the report. Async-signal-safe.
void TellHandler(int fd, int signal_number, const siginfo_t* info, const ucontext_t* context) {
  g_begin = protocol::CrashBeginMessage();
  g_begin.signal_number = signal_number;
  g_begin.signal_code = info ? info->si_code : 0;
  g_begin.fault_address = info ? reinterpret_cast<uint64_t>(info->si_addr) : 0;
  g_begin.thread_id = static_cast<int32_t>(::syscall(SYS_gettid));
  std::memcpy(g_begin.process_type, g_process_type, sizeof(g_process_type));
  const uint64_t stack_pointer = context ? StackPointer(context) : 0;
  g_begin.stack_start = stack_pointer > kRedZone ? stack_pointer - kRedZone : stack_pointer;
  if (context)
    FillRegisters(context);
  if (!SendAll(fd, &g_begin, sizeof(g_begin)))
    return;
  int socket_fd = fd;
  internal::VisitAnnotationsForSignalHandler(&SendAnnotation, &socket_fd);
  const size_t stack_size = g_begin.stack_start ? CopyStack(g_begin.stack_start) : 0;
  char piece[sizeof(uint32_t) + protocol::kStackPieceSize];
  for (size_t offset = 0; offset < stack_size; offset += protocol::kStackPieceSize) {
    const uint32_t kind = protocol::kCrashStack;
    const size_t size = std::min(protocol::kStackPieceSize, stack_size - offset);
    std::memcpy(piece, &kind, sizeof(kind));
    std::memcpy(piece + sizeof(kind), g_stack_copy + offset, size);
    if (!SendAll(fd, piece, sizeof(kind) + size))
      return;
  }
  if (!SendKind(fd, protocol::kCrashEnd))
    return;
  char answer = 0;
  while (::recv(fd, &answer, 1, 0) < 0 && errno == EINTR) {
  }
}

void RestoreAndRaise(int signal_number) {
  for (size_t i = 0; i < std::size(kCrashSignals); ++i) {
    if (kCrashSignals[i] == signal_number)
      ::sigaction(signal_number, &g_previous_actions[i], nullptr);
  }
  // Blocked while this handler runs: delivered, with the action that was there before, as soon
  // as it returns. A fault would also come back by itself when its instruction runs again; a
  // signal sent by another process would not.
  ::raise(signal_number);
}

void HandleCrashSignal(int signal_number, siginfo_t* info, void* context) {
  const int saved_errno = errno;
  if (const FirstChanceHandler first_chance = g_first_chance_handler.load();
      first_chance && first_chance(signal_number, info, context)) {
    errno = saved_errno;
    return;
  }
  const int fd = g_socket.load();
  // One report per process: a fault while telling the handler only ends the process.
  if (!g_handling.exchange(true) && fd >= 0 && internal::IsReportingForSignalHandler())
    TellHandler(fd, signal_number, info, static_cast<const ucontext_t*>(context));
  RestoreAndRaise(signal_number);
  errno = saved_errno;
}

// Makes HandleCrashSignal the action of kCrashSignals[index], keeping the one it replaces.
void InstallSignalHandler(size_t index) {
  struct sigaction action = {};
  action.sa_sigaction = &HandleCrashSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  ::sigaction(kCrashSignals[index], &action, &g_previous_actions[index]);
}

bool IsInstalled(size_t index) {
  struct sigaction current = {};
  return ::sigaction(kCrashSignals[index], nullptr, &current) == 0 &&
         (current.sa_flags & SA_SIGINFO) && current.sa_sigaction == &HandleCrashSignal;
}

// Under g_lock.
void InstallSignalHandlers() {
  if (g_handlers_installed)
    return;
  g_handlers_installed = true;
  for (size_t i = 0; i < std::size(kCrashSignals); ++i)
    InstallSignalHandler(i);
}

int ConnectSocket(std::string_view name) {
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return -1;
  socklen_t length = 0;
  const sockaddr_un address = AbstractAddress(name, &length);
  while (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    if (errno != EINTR) {
      ::close(fd);
      return -1;
    }
  }
  SetTimeouts(fd);
  return fd;
}

// Under g_lock.
bool RegisterWith(std::string_view name) {
  const int fd = ConnectSocket(name);
  if (fd < 0) {
    LOG(WARNING) << "the crash handler cannot be reached (" << strerror(errno)
                 << "); this process reports no crashes";
    return false;
  }
  const int previous = g_socket.exchange(fd);
  if (previous >= 0)
    ::close(previous);
  g_socket_name = std::string(name);
  InstallSignalHandlers();
  return true;
}

std::string NewSocketName() {
  uint64_t random = 0;
  if (::getrandom(&random, sizeof(random), 0) != sizeof(random))
    random = static_cast<uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ull ^ ::time(nullptr);
  return "brindlex-crash-" + base::NumberToString(static_cast<int>(::getpid())) + "-" +
         base::NumberToString(random);
}

bool SpawnHandler(const base::FilePath& executable,
                  const std::vector<std::string>& arguments,
                  int listen_fd) {
  std::vector<std::string> argv_storage = {executable.value()};
  argv_storage.insert(argv_storage.end(), arguments.begin(), arguments.end());
  argv_storage.push_back(std::string("--") + kCrashHandlerListenFdSwitch + "=" +
                         base::NumberToString(kHandlerListenFd));
  std::vector<char*> argv;
  for (std::string& argument : argv_storage)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // dup2 onto the fixed number clears close-on-exec there.
  posix_spawn_file_actions_adddup2(&actions, listen_fd, kHandlerListenFd);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    LOG(ERROR) << "the crash handler could not be started: " << strerror(error);
    return false;
  }
  return true;
}

}  // namespace

bool StartCrashHandler(const base::FilePath& executable,
                       const std::vector<std::string>& arguments) {
  std::lock_guard<std::mutex> guard(g_lock);
  const int listen_fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (listen_fd < 0) {
    LOG(ERROR) << "the crash handler's socket cannot be made: " << strerror(errno);
    return false;
  }
  const std::string name = NewSocketName();
  socklen_t length = 0;
  const sockaddr_un address = AbstractAddress(name, &length);
  if (::bind(listen_fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
      ::listen(listen_fd, kListenBacklog) != 0) {
    LOG(ERROR) << "the crash handler's socket cannot be made: " << strerror(errno);
    ::close(listen_fd);
    return false;
  }
  // Registered before the handler runs: the connection waits in the backlog, first of all.
  if (!RegisterWith(name)) {
    ::close(listen_fd);
    return false;
  }
  // Starting a process blocks its parent until the child has replaced its image, and the child
  // then competes for the processor while it loads: neither belongs on the start-up of the
  // application, so the handler starts from a thread of its own. The handler keeps its own copy
  // of the listening socket; without a handler the registered connections fail when this one
  // closes.
  std::thread([executable, arguments, listen_fd] {
    SpawnHandler(executable, arguments, listen_fd);
    ::close(listen_fd);
  }).detach();
  return true;
}

bool ConnectToCrashHandler(std::string_view socket_name) {
  if (socket_name.empty())
    return false;
  std::lock_guard<std::mutex> guard(g_lock);
  return RegisterWith(socket_name);
}

std::string CrashHandlerSocketName() {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_socket_name;
}

bool ConfigureCrashHandler(const base::FilePath& dump_directory,
                           const std::map<std::string, std::string>& extras) {
  const int fd = g_socket.load();
  if (fd < 0)
    return false;
  base::Pickle pickle;
  pickle.WriteString(dump_directory.value());
  pickle.WriteInt(static_cast<int>(extras.size()));
  for (const auto& [name, value] : extras) {
    pickle.WriteString(name);
    pickle.WriteString(value);
  }
  std::string message(sizeof(uint32_t), '\0');
  const uint32_t kind = protocol::kConfigure;
  std::memcpy(message.data(), &kind, sizeof(kind));
  message.append(pickle.data(), pickle.size());
  if (message.size() > protocol::kMaxMessageSize) {
    LOG(WARNING) << "the crash reporter's extras are too large for the crash handler";
    return false;
  }
  return SendAll(fd, message.data(), message.size());
}

void SetFirstChanceHandler(FirstChanceHandler handler) {
  g_first_chance_handler = handler;
}

void ReinstallCrashSignalHandlers() {
  std::lock_guard<std::mutex> guard(g_lock);
  if (!g_handlers_installed)
    return;
  // An action someone else set since becomes the one a crash ends through.
  for (size_t i = 0; i < std::size(kCrashSignals); ++i) {
    if (!IsInstalled(i))
      InstallSignalHandler(i);
  }
}

void SetCrashHandlerProcessType(std::string_view process_type) {
  const size_t size = std::min(process_type.size(), sizeof(g_process_type) - 1);
  std::memset(g_process_type, 0, sizeof(g_process_type));
  std::memcpy(g_process_type, process_type.data(), size);
}

}  // namespace crash_kit
