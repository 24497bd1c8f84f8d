/*
 * Makes one process per data folder the holder of an exclusive flock and a Unix socket, and lets
 * later processes send it their command line, working folder and extra data for a one-byte answer.
 * NotifyOtherProcessOrCreate picks the role; a sender can still become the holder if the lock
 * falls free while it tries to connect. In the holder, the message pump leads to
 * AcceptConnections, a Connection gathers one message, and OnMessage runs the callback and
 * answers. The lock guards the socket path, so it is taken before the socket is made and released
 * after the socket is removed.
 */
#include "engine/content/single_instance_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "engine/base/command_line.h"
#include "engine/base/eintr_wrapper.h"
#include "engine/base/files.h"
#include "engine/base/logging.h"

namespace content {

namespace {

constexpr uint8_t kMagic[4] = {'B', 'X', 'S', 'I'};

// How long a later instance keeps trying to reach a holder that has the file lock but is not
// listening yet (it took the lock a moment ago), and how long it waits for the answer.
constexpr auto kConnectPatience = std::chrono::seconds(3);
// With a patience of 3 s this pause allows about 120 attempts.
constexpr auto kConnectRetryStep = std::chrono::milliseconds(25);
constexpr int kAnswerTimeoutMs = 10'000;

// Lowest byte first, whatever the machine's own order: 0x01020304 is appended as 04 03 02 01.
void AppendU32(std::vector<uint8_t>* out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    out->push_back(static_cast<uint8_t>(value >> shift));
}

void AppendBytes(std::vector<uint8_t>* out, std::string_view bytes) {
  AppendU32(out, static_cast<uint32_t>(bytes.size()));
  out->insert(out->end(), bytes.begin(), bytes.end());
}

// Reads a payload front to back; every read checks what is left first.
class PayloadReader {
 public:
  explicit PayloadReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  bool ReadU32(uint32_t* value) {
    if (bytes_.size() < 4)
      return false;
    *value = 0;
    // Starts from the last byte, the highest: 04 03 02 01 builds up 0x01, 0x0102, 0x010203 and
    // then 0x01020304.
    for (int i = 3; i >= 0; --i)
      *value = (*value << 8) | bytes_[i];
    bytes_ = bytes_.subspan(4);
    return true;
  }

  // Reads a length and then that many bytes. `out` is a view into the payload, not a copy, so it
  // must not outlive it. After a failure the length may already be consumed, so the caller has to
  // give up the whole parse.
  bool ReadBytes(size_t limit, std::span<const uint8_t>* out) {
    uint32_t size = 0;
    if (!ReadU32(&size) || size > limit || size > bytes_.size())
      return false;
    *out = bytes_.first(size);
    bytes_ = bytes_.subspan(size);
    return true;
  }

  bool AtEnd() const { return bytes_.empty(); }

 private:
  std::span<const uint8_t> bytes_;
};

std::string ToText(std::span<const uint8_t> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

bool FillSocketAddress(const base::FilePath& path, sockaddr_un* address) {
  std::memset(address, 0, sizeof(*address));
  address->sun_family = AF_UNIX;
  // The size must stay below that of sun_path so that one zero from the memset remains as the
  // terminator: a 108-byte array takes a path of at most 107 bytes.
  if (path.value().size() >= sizeof(address->sun_path))
    return false;
  std::memcpy(address->sun_path, path.value().data(), path.value().size());
  return true;
}

// The system's reason for the last failure, to lead a log line.
std::string ErrnoText() {
  return std::string(std::strerror(errno)) + ": ";
}

// A stream socket may take only part of the bytes, so the loop sends the rest until none is left.
// MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would end the
// process.
bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = HANDLE_EINTR(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL));
    if (written <= 0)
      return false;
    bytes = bytes.subspan(static_cast<size_t>(written));
  }
  return true;
}

}  // namespace

std::optional<std::vector<uint8_t>> EncodeSingleInstanceMessage(
    const SingleInstanceMessage& message) {
  // These are the limits the parser applies, so a message that the holder would reject for its
  // size is never sent.
  if (message.arguments.size() > kMaxSingleInstanceArguments ||
      message.working_directory.value().size() > kMaxSingleInstanceFolderBytes ||
      message.additional_data.size() > kMaxSingleInstanceDataBytes) {
    return std::nullopt;
  }
  std::vector<uint8_t> payload;
  AppendU32(&payload, static_cast<uint32_t>(message.arguments.size()));
  for (const std::string& argument : message.arguments) {
    AppendBytes(&payload, argument);
    // Checked after each argument so that a long list stops growing early instead of being copied
    // whole first.
    if (payload.size() > kMaxSingleInstanceMessageBytes)
      return std::nullopt;
  }
  AppendBytes(&payload, message.working_directory.value());
  AppendBytes(&payload,
              std::string_view(reinterpret_cast<const char*>(message.additional_data.data()),
                               message.additional_data.size()));
  if (payload.size() > kMaxSingleInstanceMessageBytes)
    return std::nullopt;
  // The size field counts the payload alone. One argument "ab", the folder "/" and no data give 4
  // + (4 + 2) + (4 + 1) + 4 = 19 payload bytes, after 12 bytes of magic, version and size: 31 in
  // all.
  std::vector<uint8_t> bytes(std::begin(kMagic), std::end(kMagic));
  AppendU32(&bytes, kSingleInstanceProtocolVersion);
  AppendU32(&bytes, static_cast<uint32_t>(payload.size()));
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  return bytes;
}

std::optional<size_t> ParseSingleInstanceHeader(std::span<const uint8_t> header) {
  // The length test has to come first, because std::equal reads as many header bytes as the magic
  // has without checking that they exist.
  if (header.size() != kSingleInstanceHeaderBytes ||
      !std::equal(std::begin(kMagic), std::end(kMagic), header.begin())) {
    return std::nullopt;
  }
  PayloadReader reader(header.subspan(sizeof(kMagic)));
  uint32_t version = 0;
  uint32_t size = 0;
  if (!reader.ReadU32(&version) || !reader.ReadU32(&size) ||
      version != kSingleInstanceProtocolVersion || size > kMaxSingleInstanceMessageBytes) {
    return std::nullopt;
  }
  return size;
}

std::optional<SingleInstanceMessage> ParseSingleInstancePayload(std::span<const uint8_t> payload) {
  if (payload.size() > kMaxSingleInstanceMessageBytes)
    return std::nullopt;
  PayloadReader reader(payload);
  uint32_t count = 0;
  // The count comes from the peer, so it is bounded before reserve() allocates room for it.
  if (!reader.ReadU32(&count) || count > kMaxSingleInstanceArguments)
    return std::nullopt;
  SingleInstanceMessage message;
  message.arguments.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    std::span<const uint8_t> argument;
    if (!reader.ReadBytes(kMaxSingleInstanceMessageBytes, &argument))
      return std::nullopt;
    message.arguments.push_back(ToText(argument));
  }
  std::span<const uint8_t> folder;
  std::span<const uint8_t> data;
  // Bytes left over after the last field make the message malformed, just as missing ones do.
  if (!reader.ReadBytes(kMaxSingleInstanceFolderBytes, &folder) ||
      !reader.ReadBytes(kMaxSingleInstanceDataBytes, &data) || !reader.AtEnd()) {
    return std::nullopt;
  }
  // No folder's name holds a NUL: a path made of these bytes would name another folder, the one
  // before it.
  if (std::find(folder.begin(), folder.end(), '\0') != folder.end())
    return std::nullopt;
  message.working_directory = base::FilePath(ToText(folder));
  message.additional_data.assign(data.begin(), data.end());
  return message;
}

// One later instance being read, header first, then exactly the payload it announced.
class SingleInstanceLock::Connection : public ipc::FdWatcher {
 public:
  Connection(SingleInstanceLock* lock, ipc::PlatformHandle socket)
      : lock_(lock), socket_(std::move(socket)) {}

  bool Start() {
    return watch_.Watch(ipc::MessagePumpEpoll::Current(), socket_.get(),
                        ipc::FdWatchController::kRead, this);
  }

  void Answer(bool accepted) {
    const uint8_t answer = accepted ? kSingleInstanceAccepted : kSingleInstanceRefused;
    // The peer waits for this one byte with an empty buffer: a non-blocking send cannot fill it.
    HANDLE_EINTR(send(socket_.get(), &answer, 1, MSG_NOSIGNAL | MSG_DONTWAIT));
  }

 private:
  // ipc::FdWatcher:
  void OnFdReadable(int fd) override {
    // The total to have in the buffer, not the number of bytes still to come: for a 19-byte
    // payload it is 12 at first and 31 once the header is parsed. Asking for no more than this
    // keeps the payload in the socket until its size has been checked.
    const size_t wanted = expected_payload_ ? kSingleInstanceHeaderBytes + *expected_payload_
                                            : kSingleInstanceHeaderBytes;
    const size_t old_size = buffer_.size();
    buffer_.resize(wanted);
    const ssize_t got = HANDLE_EINTR(recv(fd, buffer_.data() + old_size, wanted - old_size, 0));
    // Zero means that the peer closed before its message was complete. EAGAIN only means that
    // nothing is there yet, so the connection stays and the buffer returns to its real length.
    if (got <= 0) {
      buffer_.resize(old_size);
      if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
        return lock_->CloseConnection(this);
      return;
    }
    buffer_.resize(old_size + static_cast<size_t>(got));
    if (buffer_.size() < wanted)
      return;
    if (!expected_payload_) {
      expected_payload_ = ParseSingleInstanceHeader(buffer_);
      if (!expected_payload_) {
        LOG(WARNING) << "single-instance lock: a malformed message header was dropped";
        return lock_->CloseConnection(this);
      }
      // An announced size of zero goes straight on to the parser, which rejects it for lack of an
      // argument count; waiting would be for bytes that are not part of the message.
      if (*expected_payload_ > 0)
        return;
    }
    std::optional<SingleInstanceMessage> message = ParseSingleInstancePayload(
        std::span<const uint8_t>(buffer_).subspan(kSingleInstanceHeaderBytes));
    if (!message) {
      LOG(WARNING) << "single-instance lock: a malformed message was dropped";
      return lock_->CloseConnection(this);
    }
    // Stopped before the callback runs, so that further bytes or a hang-up of the peer cannot call
    // back into this object meanwhile. OnMessage may destroy the connection, so it has to be the
    // last step; the message itself is a local and stays valid.
    watch_.Stop();
    lock_->OnMessage(this, *message);
  }
  void OnFdWritable(int fd) override {}

  // Not owned. The lock owns its connections and clears them first in its destructor, so this
  // pointer stays valid for their whole life.
  SingleInstanceLock* const lock_;
  ipc::PlatformHandle socket_;
  // Declared after the socket and so destroyed before it: the watch ends while the descriptor is
  // still open.
  ipc::FdWatchController watch_;
  // Holds the header and the payload together, which is why the payload is parsed from an offset.
  std::vector<uint8_t> buffer_;
  // Empty until the header has been accepted; this is what tells the two reading stages apart.
  std::optional<size_t> expected_payload_;
};

SingleInstanceLock::SingleInstanceLock(std::string program_name,
                                       base::FilePath user_data_dir,
                                       std::vector<uint8_t> additional_data,
                                       bool sandboxed,
                                       NotificationCallback callback,
                                       std::optional<uid_t> accepted_peer_uid)
    : program_name_(std::move(program_name)),
      folder_(user_data_dir.Append(kSingleInstanceFolderName)),
      socket_path_(folder_.Append(kSingleInstanceSocketName)),
      additional_data_(std::move(additional_data)),
      callback_(std::move(callback)),
      accepted_peer_uid_(accepted_peer_uid.value_or(geteuid())) {}

// The order matters: the lock goes last, because once it is free a new process may bind its own
// socket at the same path, and a later unlink would remove that one.
SingleInstanceLock::~SingleInstanceLock() {
  connections_.clear();
  listener_watch_.Stop();
  if (listener_.is_valid()) {
    listener_.Reset();
    // Only the holder removes the socket: it is the holder's.
    unlink(socket_path_.value().c_str());
  }
  // Closing the file drops the lock.
  lock_file_.Reset();
}

SingleInstanceLock::NotifyResult SingleInstanceLock::NotifyOtherProcessOrCreate() {
  // A second attempt would open the lock file anew, and flock treats that as a rival even within
  // one process, so the holder would end up trying to notify itself.
  if (holds_lock())
    return NotifyResult::kLockTaken;
  if (!PrepareFolder())
    return NotifyResult::kFailed;
  if (TryLock())
    return StartListening() ? NotifyResult::kLockTaken : NotifyResult::kFailed;
  return NotifyHolder();
}

bool SingleInstanceLock::PrepareFolder() {
  // The result is not checked here, since a missing parent makes the mkdir below fail and be
  // logged.
  base::CreateDirectory(folder_.DirName());
  if (mkdir(folder_.value().c_str(), 0700) != 0 && errno != EEXIST) {
    LOG(WARNING) << ErrnoText() << "single-instance lock of " << program_name_ << ": cannot make "
                 << folder_.value();
    return false;
  }
  struct stat info;
  // lstat does not follow a symbolic link, so a link at this path fails the folder test even if it
  // leads to a folder of this user.
  if (lstat(folder_.value().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
      info.st_uid != geteuid()) {
    LOG(WARNING) << "single-instance lock of " << program_name_ << ": " << folder_.value()
                 << " is not a folder of this user";
    return false;
  }
  // The mask picks the group and other bits: 0755 leaves 0055 and calls for chmod, while 0700
  // leaves 0.
  if ((info.st_mode & 0077) != 0 && chmod(folder_.value().c_str(), 0700) != 0) {
    LOG(WARNING) << ErrnoText() << "single-instance lock: cannot make " << folder_.value()
                 << " private";
    return false;
  }
  return true;
}

bool SingleInstanceLock::TryLock() {
  const base::FilePath path = folder_.Append(kSingleInstanceLockFileName);
  // O_CLOEXEC matters for the lock as well: a program started by this process would otherwise
  // inherit the open file and keep the lock held after this process ended.
  ipc::PlatformHandle file(
      HANDLE_EINTR(open(path.value().c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600)));
  if (!file.is_valid()) {
    LOG(WARNING) << ErrnoText() << "single-instance lock: cannot open " << path.value();
    return false;
  }
  // Returns at once if another process has the lock. The kernel drops a flock with its last
  // descriptor, so a file left by a crashed holder does not block the next one.
  if (HANDLE_EINTR(flock(file.get(), LOCK_EX | LOCK_NB)) != 0)
    return false;
  lock_file_ = std::move(file);
  return true;
}

// Needs the lock held, as it removes whatever is at the socket path. If no socket can be set up,
// the lock is given back, so that later instances do not wait for a holder they cannot reach.
bool SingleInstanceLock::StartListening() {
  sockaddr_un address;
  if (!FillSocketAddress(socket_path_, &address)) {
    LOG(WARNING) << "single-instance lock: the socket path is too long: " << socket_path_.value();
    lock_file_.Reset();
    return false;
  }
  // A socket left by an earlier holder that ended without removing it.
  unlink(socket_path_.value().c_str());
  // Non-blocking, so that the accept loop ends when no connection is waiting instead of stalling
  // the thread.
  listener_ = ipc::PlatformHandle(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!listener_.is_valid() ||
      bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(listener_.get(), static_cast<int>(kMaxSingleInstanceConnections)) != 0) {
    LOG(WARNING) << ErrnoText() << "single-instance lock: cannot listen on "
                 << socket_path_.value();
    listener_.Reset();
    lock_file_.Reset();
    return false;
  }
  ipc::MessagePumpEpoll* pump = ipc::MessagePumpEpoll::Current();
  if (!pump || !listener_watch_.Watch(pump, listener_.get(), ipc::FdWatchController::kRead, this))
    LOG(WARNING) << "single-instance lock: held, but later instances cannot be heard here";
  return true;
}

// Runs in the later instance and blocks its thread: first while connecting, then while waiting for
// the holder's answer. Once connected it does not retry; a failure from there on is reported as
// kFailed.
SingleInstanceLock::NotifyResult SingleInstanceLock::NotifyHolder() {
  SingleInstanceMessage message;
  message.arguments = base::CommandLine::ForCurrentProcess()->argv();
  base::GetCurrentDirectory(&message.working_directory);
  message.additional_data = additional_data_;
  const std::optional<std::vector<uint8_t>> bytes = EncodeSingleInstanceMessage(message);
  if (!bytes) {
    LOG(WARNING) << "single-instance lock: the message to the running instance is too big";
    return NotifyResult::kFailed;
  }
  sockaddr_un address;
  if (!FillSocketAddress(socket_path_, &address))
    return NotifyResult::kFailed;

  const auto give_up = std::chrono::steady_clock::now() + kConnectPatience;
  ipc::PlatformHandle socket;
  while (true) {
    // A fresh socket for each attempt, because the state of a socket after a failed connect is not
    // something to rely on.
    socket = ipc::PlatformHandle(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.is_valid())
      return NotifyResult::kFailed;
    if (HANDLE_EINTR(
            connect(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address))) == 0) {
      break;
    }
    // The holder may have ended meanwhile: then this process takes its place.
    if (TryLock())
      return StartListening() ? NotifyResult::kLockTaken : NotifyResult::kFailed;
    // Tested after an attempt, so at least one connect and one try for the lock are made.
    if (std::chrono::steady_clock::now() >= give_up) {
      LOG(WARNING) << ErrnoText() << "single-instance lock: the running instance cannot be reached";
      return NotifyResult::kFailed;
    }
    std::this_thread::sleep_for(kConnectRetryStep);
  }
  if (!WriteAll(socket.get(), *bytes))
    return NotifyResult::kFailed;
  pollfd poll_fd = {socket.get(), POLLIN, 0};
  // One means ready, zero means that the time ran out. A holder that closes without answering also
  // wakes the poll, and the recv below then returns 0 and fails.
  if (HANDLE_EINTR(poll(&poll_fd, 1, kAnswerTimeoutMs)) != 1)
    return NotifyResult::kFailed;
  char answer = 0;
  if (HANDLE_EINTR(recv(socket.get(), &answer, 1, 0)) != 1)
    return NotifyResult::kFailed;
  if (answer == kSingleInstanceAccepted)
    return NotifyResult::kOtherNotified;
  // A byte that is neither of the two known answers counts as a failure, not as a refusal.
  return answer == kSingleInstanceRefused ? NotifyResult::kOtherRefused : NotifyResult::kFailed;
}

void SingleInstanceLock::OnFdReadable(int fd) {
  AcceptConnections();
}

void SingleInstanceLock::AcceptConnections() {
  while (true) {
    ipc::PlatformHandle socket(
        HANDLE_EINTR(accept4(listener_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)));
    if (!socket.is_valid())
      return;
    ucred peer = {};
    socklen_t size = sizeof(peer);
    // The kernel supplies these credentials, so the user id does not depend on anything the peer
    // sends. Moving on to the next connection closes this socket, as the handle goes out of scope.
    if (getsockopt(socket.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
        size != sizeof(peer) || peer.uid != accepted_peer_uid_) {
      LOG(WARNING) << "single-instance lock: a connection of another user was refused";
      continue;
    }
    // New connections are added at the back, so the front is the oldest. Dropping it keeps the
    // number bounded and stops silent peers from shutting out new ones.
    if (connections_.size() >= kMaxSingleInstanceConnections)
      connections_.erase(connections_.begin());
    auto connection = std::make_unique<Connection>(this, std::move(socket));
    if (connection->Start())
      connections_.push_back(std::move(connection));
  }
}

void SingleInstanceLock::OnMessage(Connection* connection, const SingleInstanceMessage& message) {
  // The callback may release the lock, which destroys this object and the connection.
  std::weak_ptr<bool> alive = alive_;
  // The peer waits for its answer while this runs, and stops waiting after kAnswerTimeoutMs.
  const bool accepted =
      callback_.Run(message.arguments, message.working_directory, message.additional_data);
  if (alive.expired())
    return;
  // The answer has to go out first, since closing destroys the connection along with its socket.
  connection->Answer(accepted);
  CloseConnection(connection);
}

// Finds the owner by address; a connection that is no longer in the list is ignored. Erasing it
// destroys the object, which may be the very one whose method is calling.
void SingleInstanceLock::CloseConnection(Connection* connection) {
  auto it = std::find_if(connections_.begin(), connections_.end(),
                         [connection](const auto& owned) { return owned.get() == connection; });
  if (it != connections_.end())
    connections_.erase(it);
}

}  // namespace content
