/*
 * Runs a loop that takes crash messages from client processes over a listening socket and writes
 * each finished crash as a report. A client's messages must come in order: a begin, then
 * annotations and stack pieces, then the end, which writes the file and answers the waiting
 * client. Only the initial client may set the folder and the extras. A malformed or misplaced
 * message costs its sender the connection. The loop ends with the initial client's connection or,
 * when no initial client is named, once the last client has left.
 */
#include "engine/crash/crash_handler.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/base/files.h"
#include "engine/base/logging.h"
#include "engine/base/pickle.h"
#include "engine/base/string_number_conversions.h"
#include "engine/crash/crash_handler_protocol.h"
#include "engine/crash/crash_report.h"

namespace crash_kit {

namespace {

// Bounds how much of a process's list of mappings EndCrash asks to read: 4 MiB, or 4194304 bytes.
constexpr size_t kMaxMapsSize = 4 * 1024 * 1024;

// The names of the machine's registers, in the order the signal context keeps them.
#if defined(__x86_64__)
constexpr const char* kRegisterNames[] = {
    "r8",  "r9",  "r10", "r11", "r12", "r13",    "r14",    "r15", "rdi",    "rsi",     "rbp", "rbx",
    "rdx", "rax", "rcx", "rsp", "rip", "eflags", "csgsfs", "err", "trapno", "oldmask", "cr2"};
#elif defined(__aarch64__)
constexpr const char* kRegisterNames[] = {"x0",  "x1",  "x2",  "x3",  "x4",  "x5",  "x6",  "x7",
                                          "x8",  "x9",  "x10", "x11", "x12", "x13", "x14", "x15",
                                          "x16", "x17", "x18", "x19", "x20", "x21", "x22", "x23",
                                          "x24", "x25", "x26", "x27", "x28", "fp",  "lr",  "pc"};
#else
// On other machines the single entry limits a report to the first register, with an empty name.
constexpr const char* kRegisterNames[] = {""};
#endif

// One accepted connection. The struct does not close fd itself: DropClient or the handler's
// destructor does.
struct Client {
  int fd = -1;
  pid_t pid = 0;
  // The initial client's first connection, whose end ends the handler.
  bool is_initial = false;
  // The crash being told, from its begin message to its end message.
  std::optional<CrashReport> crash;
};

// Owns the listening socket as well as the clients' and closes them when it goes. It takes no
// locks, so it must stay on one thread.
class Handler {
 public:
  explicit Handler(CrashHandlerOptions options) : options_(std::move(options)) {}
  Handler(const Handler&) = delete;
  Handler& operator=(const Handler&) = delete;
  ~Handler() {
    for (const std::unique_ptr<Client>& client : clients_)
      ::close(client->fd);
    ::close(options_.listen_fd);
  }

  // Returns 0 once done_ is set, and 1 when polling or the listening socket fails. The poll list
  // is rebuilt each round because serving and accepting change clients_.
  int Run() {
    while (!done_) {
      std::vector<pollfd> fds = {{options_.listen_fd, POLLIN, 0}};
      // Entry 0 is the listening socket, so the client at index i sits at entry i + 1.
      for (const std::unique_ptr<Client>& client : clients_)
        fds.push_back({client->fd, POLLIN, 0});
      if (::poll(fds.data(), fds.size(), -1) < 0) {
        if (errno == EINTR)
          continue;
        LOG(ERROR) << "crash handler: poll failed: " << strerror(errno);
        return 1;
      }
      // Clients first, so that a crash already told is written before its peer's end is seen.
      for (size_t i = fds.size() - 1; i > 0; --i) {
        // Going from the last entry down keeps the remaining indices right when ServeClient erases
        // a client: with three, dropping index 2 leaves 1 and 0 in place. A hang-up counts as an
        // event too, as recv then finds the end.
        if (fds[i].revents)
          ServeClient(i - 1);
      }
      if (fds[0].revents & (POLLERR | POLLNVAL)) {
        LOG(ERROR) << "crash handler: the listening socket failed";
        return 1;
      }
      if (fds[0].revents & POLLIN)
        Accept();
    }
    return 0;
  }

 private:
  void Accept() {
    const int fd = ::accept4(options_.listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
      return;
    ucred credentials = {};
    socklen_t length = sizeof(credentials);
    // The user and process ids come from the kernel, not from the client's messages; the pid later
    // names the report and the mappings to read.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        credentials.uid != ::getuid()) {
      LOG(WARNING) << "crash handler: refused a peer of another user";
      ::close(fd);
      return;
    }
    auto client = std::make_unique<Client>();
    client->fd = fd;
    client->pid = credentials.pid;
    // Just the first connection from the named process is the initial one; a later one from it can
    // close without ending the handler.
    client->is_initial =
        !seen_initial_ && options_.initial_client > 0 && credentials.pid == options_.initial_client;
    seen_initial_ = seen_initial_ || client->is_initial;
    clients_.push_back(std::move(client));
    seen_client_ = true;
  }

  void ServeClient(size_t index) {
    Client& client = *clients_[index];
    // MSG_TRUNC makes recv return a message's full length even when it did not fit, which is how
    // the check below notices one larger than the buffer.
    const ssize_t size = ::recv(client.fd, buffer_.data(), buffer_.size(), MSG_TRUNC);
    if (size < 0 && errno == EINTR)
      return;
    if (size <= 0) {
      DropClient(index);
      return;
    }
    if (static_cast<size_t>(size) > buffer_.size() || !HandleMessage(client, size)) {
      LOG(WARNING) << "crash handler: dropped process " << client.pid
                   << ", which broke the protocol";
      // This destroys the client that the reference above names, so the log line has to come
      // first.
      DropClient(index);
    }
  }

  void DropClient(size_t index) {
    // Read now, because the erase below destroys the client.
    const bool was_initial = clients_[index]->is_initial;
    ::close(clients_[index]->fd);
    clients_.erase(clients_.begin() + static_cast<ptrdiff_t>(index));
    if (was_initial || (options_.initial_client <= 0 && seen_client_ && clients_.empty())) {
      done_ = true;
    }
  }

  // A message is a 32-bit kind followed by its body. Returning false makes ServeClient drop the
  // sender.
  bool HandleMessage(Client& client, ssize_t size) {
    uint32_t kind = 0;
    if (static_cast<size_t>(size) < sizeof(kind))
      return false;
    std::memcpy(&kind, buffer_.data(), sizeof(kind));
    // A view into the buffer that all clients share, valid until the next recv, so whatever is
    // kept must be copied out.
    const std::string_view body(buffer_.data() + sizeof(kind),
                                static_cast<size_t>(size) - sizeof(kind));
    switch (kind) {
      case protocol::kConfigure:
        return client.is_initial && Configure(body);
      case protocol::kCrashBegin:
        return BeginCrash(client, static_cast<size_t>(size));
      case protocol::kCrashAnnotation:
        return client.crash && AddAnnotation(*client.crash, body);
      case protocol::kCrashStack:
        // The pieces together may reach the limit exactly; one that would pass it is refused
        // whole.
        if (!client.crash ||
            client.crash->crash->stack_bytes.size() + body.size() > protocol::kStackCopySize) {
          return false;
        }
        client.crash->crash->stack_bytes.append(body);
        return true;
      case protocol::kCrashEnd:
        if (!client.crash)
          return false;
        EndCrash(client);
        return true;
      default:
        return false;
    }
  }

  // The body holds the folder, a count and that many pairs of name and value. All of it is parsed
  // into locals first, so a bad message leaves the old options untouched. A repeated name keeps
  // its last value.
  bool Configure(std::string_view body) {
    base::Pickle pickle(body.data(), body.size());
    base::PickleIterator iterator(pickle);
    std::string directory;
    int count = 0;
    if (!iterator.ReadString(&directory) || !iterator.ReadInt(&count) || count < 0)
      return false;
    std::map<std::string, std::string> extras;
    for (int i = 0; i < count; ++i) {
      std::string name;
      std::string value;
      if (!iterator.ReadString(&name) || !iterator.ReadString(&value))
        return false;
      extras[std::move(name)] = std::move(value);
    }
    // A crash already begun keeps the extras it copied, but is written to the new folder.
    options_.dump_directory = base::FilePath(directory);
    options_.extras = std::move(extras);
    return true;
  }

  bool BeginCrash(Client& client, size_t size) {
    protocol::CrashBeginMessage begin;
    // A second begin before the end is refused, and the size must match the struct exactly before
    // it is copied.
    if (client.crash || size != sizeof(begin))
      return false;
    std::memcpy(&begin, buffer_.data(), sizeof(begin));
    if (begin.register_count > protocol::kMaxRegisters)
      return false;
    CrashReport report;
    report.product = options_.product;
    report.version = options_.version;
    // strnlen stops at the array's end, so a type that fills it without a terminator is still read
    // within bounds.
    report.process_type =
        std::string(begin.process_type, strnlen(begin.process_type, sizeof(begin.process_type)));
    report.pid = client.pid;
    report.time_ms = CrashReportTimeNow();
    report.extras = options_.extras;
    CrashState state;
    state.signal_number = begin.signal_number;
    state.signal_code = begin.signal_code;
    state.fault_address = begin.fault_address;
    state.thread_id = begin.thread_id;
    state.stack_start = begin.stack_start;
    // Registers beyond the known names are left out: with the 23 names of x86-64, a count of 10
    // gives 10 pairs and a count of 25 gives 23.
    const size_t named = std::min<size_t>(begin.register_count, std::size(kRegisterNames));
    for (size_t i = 0; i < named; ++i)
      state.registers.emplace_back(kRegisterNames[i], begin.registers[i]);
    report.crash = std::move(state);
    client.crash = std::move(report);
    return true;
  }

  // The body is a name, a NUL and the value. For "ab", NUL, "cd" the NUL is at 2, so the name is
  // the first 2 bytes and the value starts at 3. The value may be empty, the name may not.
  static bool AddAnnotation(CrashReport& report, std::string_view body) {
    const size_t end_of_name = body.find('\0');
    if (end_of_name == std::string_view::npos || end_of_name == 0)
      return false;
    report.annotations.emplace_back(std::string(body.substr(0, end_of_name)),
                                    std::string(body.substr(end_of_name + 1)));
    return true;
  }

  void EndCrash(Client& client) {
    CrashReport report = std::move(*client.crash);
    // Clearing the crash lets the same connection begin another one.
    client.crash.reset();
    // The client waits for the answer, so its mappings are still there to read.
    std::string maps;
    // If the mappings cannot be read, the report is still written, without modules.
    if (base::ReadFileToStringWithMaxSize(
            base::FilePath("/proc/" + base::NumberToString(static_cast<int>(client.pid)) + "/maps"),
            &maps, kMaxMapsSize)) {
      report.crash->modules = ModulesFromMaps(maps);
    }
    const std::optional<base::FilePath> written = WriteCrashReport(
        report, options_.dump_directory, CrashReportFileName(report.pid, report.time_ms));
    if (!written) {
      LOG(ERROR) << kCrashReportLostText << "the crash folder \"" << options_.dump_directory.value()
                 << "\" cannot be written (process " << report.pid << ", " << report.process_type
                 << ")";
    }
    // The answer goes out whether or not the write succeeded, because the client is waiting. With
    // MSG_NOSIGNAL, a client that has gone makes send fail instead of raising SIGPIPE in the
    // handler.
    const char answer = protocol::kCrashWritten;
    ::send(client.fd, &answer, 1, MSG_NOSIGNAL);
  }

  CrashHandlerOptions options_;
  std::vector<std::unique_ptr<Client>> clients_;
  std::vector<char> buffer_ = std::vector<char>(protocol::kMaxMessageSize);
  bool seen_client_ = false;
  bool seen_initial_ = false;
  bool done_ = false;
};

}  // namespace

// Blocks until the loop ends. A valid listen_fd passes to the handler, which closes it before this
// returns.
int RunCrashHandler(CrashHandlerOptions options) {
  if (options.listen_fd < 0) {
    LOG(ERROR) << kCrashHandlerNoSocketText;
    return 1;
  }
  Handler handler(std::move(options));
  return handler.Run();
}

// A time of 1000 and a pid of 42 give "crash-1000-42.json".
std::string CrashReportFileName(pid_t pid, int64_t time_ms) {
  return "crash-" + base::NumberToString(static_cast<int64_t>(time_ms)) + "-" +
         base::NumberToString(static_cast<int>(pid)) + ".json";
}

}  // namespace crash_kit
