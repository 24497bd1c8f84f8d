// SingleInstanceLock: one running instance per user-data folder. The first process that asks holds
// the lock; a later one that asks hands its argument list, working folder and some opaque bytes to
// the holder and is told that it is not alone.
//
// On this platform the lock is a lock file and a listening Unix socket in a folder of their own
// under the user-data folder:
//
//   <user data>/kSingleInstanceFolderName/   0700, owned by the user; refused when it is anything
//                                            else (a link, another owner, another kind of file)
//     kSingleInstanceLockFileName            flock(2)ed by the holder for as long as it holds
//     kSingleInstanceSocketName              the holder listens here
//
// The kernel drops the file lock when the holder ends, however it ends, so a socket left behind
// by a crashed holder is replaced by the next process that takes the lock.
//
// The message of a later instance (all integers little-endian):
//   "BXSI" u32 version (1) u32 payload size        then the payload:
//   u32 argument count, per argument u32 size + bytes, u32 size + working folder,
//   u32 size + additional data
// Everything is bounded before it is read (kMaxSingleInstanceMessageBytes and the limits below),
// a working folder that holds a NUL makes the message malformed (no path names it), and a peer
// whose credentials (SO_PEERCRED) name another user than the accepted one is dropped before a
// byte is read. The holder answers one byte: kSingleInstanceAccepted or
// kSingleInstanceRefused.
//
// Ownership: whoever asks owns the object; destroying the holder's object stops listening,
// removes the socket and releases the lock. Threading: the thread that calls
// NotifyOtherProcessOrCreate(); the holder listens through that thread's descriptor-watching
// pump (ipc::MessagePumpEpoll), and the notification callback runs there.
#ifndef ENGINE_CONTENT_SINGLE_INSTANCE_LOCK_H_
#define ENGINE_CONTENT_SINGLE_INSTANCE_LOCK_H_

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/file_path.h"
#include "engine/ipc/message_pump_epoll.h"
#include "engine/ipc/platform_handle.h"

namespace content {

inline constexpr std::string_view kSingleInstanceFolderName = "SingleInstance";
inline constexpr std::string_view kSingleInstanceLockFileName = "lock";
inline constexpr std::string_view kSingleInstanceSocketName = "socket";

inline constexpr uint32_t kSingleInstanceProtocolVersion = 1;
inline constexpr size_t kMaxSingleInstanceMessageBytes = 4 * 1024 * 1024;
inline constexpr size_t kMaxSingleInstanceArguments = 16 * 1024;
inline constexpr size_t kMaxSingleInstanceFolderBytes = 4096;
inline constexpr size_t kMaxSingleInstanceDataBytes = 1024 * 1024;
// At most this many later instances are read at once; a further one replaces the oldest.
inline constexpr size_t kMaxSingleInstanceConnections = 8;

inline constexpr char kSingleInstanceAccepted = 'A';
inline constexpr char kSingleInstanceRefused = 'R';

// What a later instance hands over.
struct SingleInstanceMessage {
  std::vector<std::string> arguments;
  base::FilePath working_directory;
  std::vector<uint8_t> additional_data;
};

// The bytes of `message`, header included; nullopt when a limit is exceeded.
std::optional<std::vector<uint8_t>> EncodeSingleInstanceMessage(
    const SingleInstanceMessage& message);
// The payload size announced by a header of kSingleInstanceHeaderBytes; nullopt when the magic
// or the version is wrong or the size is above the limit.
inline constexpr size_t kSingleInstanceHeaderBytes = 12;
std::optional<size_t> ParseSingleInstanceHeader(std::span<const uint8_t> header);
// The message of a payload; nullopt when it is malformed or exceeds a limit. Never reads outside
// `payload`.
std::optional<SingleInstanceMessage> ParseSingleInstancePayload(std::span<const uint8_t> payload);

class SingleInstanceLock : public ipc::FdWatcher {
 public:
  // Runs in the holder for each later instance; answers whether the message was accepted.
  using NotificationCallback = base::RepeatingCallback<
      bool(const std::vector<std::string>&, const base::FilePath&, std::span<const uint8_t>)>;

  enum class NotifyResult : int {
    kLockTaken = 0,
    // Another instance holds the lock and accepted the message.
    kOtherNotified = 1,
    // Another instance holds the lock and refused (it is shutting down).
    kOtherRefused = 2,
    // Neither: the folder is unusable, the holder could not be reached, or the message is too big.
    kFailed = 3,
  };

  // `program_name` names the lock in logs. `sandboxed` is not read on this platform. Peers are
  // accepted only when their user id is `accepted_peer_uid` (the process's own effective uid
  // when not given).
  SingleInstanceLock(std::string program_name,
                     base::FilePath user_data_dir,
                     std::vector<uint8_t> additional_data,
                     bool sandboxed,
                     NotificationCallback callback,
                     std::optional<uid_t> accepted_peer_uid = std::nullopt);
  SingleInstanceLock(const SingleInstanceLock&) = delete;
  SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;
  ~SingleInstanceLock() override;

  // Takes the lock, or hands this process's argument list, working folder and additional data to
  // the holder. Blocks while it waits for the holder's answer (a few seconds at most).
  NotifyResult NotifyOtherProcessOrCreate();

  bool holds_lock() const { return lock_file_.is_valid(); }
  const base::FilePath& socket_path() const { return socket_path_; }

 private:
  class Connection;

  bool PrepareFolder();
  bool TryLock();
  bool StartListening();
  NotifyResult NotifyHolder();
  void AcceptConnections();
  void OnMessage(Connection* connection, const SingleInstanceMessage& message);
  void CloseConnection(Connection* connection);

  // ipc::FdWatcher (the listening socket):
  void OnFdReadable(int fd) override;
  void OnFdWritable(int fd) override {}

  const std::string program_name_;
  const base::FilePath folder_;
  const base::FilePath socket_path_;
  const std::vector<uint8_t> additional_data_;
  const NotificationCallback callback_;
  const uid_t accepted_peer_uid_;
  ipc::PlatformHandle lock_file_;
  ipc::PlatformHandle listener_;
  ipc::FdWatchController listener_watch_;
  // In the order they came, oldest first.
  std::vector<std::unique_ptr<Connection>> connections_;
  // Expires with this object, for code that runs a callback that may destroy it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace content

#endif  // ENGINE_CONTENT_SINGLE_INSTANCE_LOCK_H_
