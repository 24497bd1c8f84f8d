/*
 * Runs a page's WebSocket on a thread of its own once the handshake has succeeded, while the
 * client is called on the sequence that created the socket. Outgoing frames are encoded by the
 * caller, put in a locked queue and written by the thread, which an eventfd wakes from poll().
 * Incoming frames are joined into messages there and posted back to the client. Both sides meet in
 * Shared, which posted tasks keep alive after the socket is gone; its `alive` flag stops them from
 * reaching a client that may no longer exist. Whichever side ends the socket first decides what
 * the client hears, and later endings are ignored.
 */
#include "engine/content/page_websocket.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/base/location.h"
#include "engine/base/string_util.h"
#include "engine/base/task_runner.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/content/frame_host.h"
#include "engine/content/websocket_connector.h"
#include "engine/net/net_errors.h"
#include "engine/net/websocket_frames.h"

namespace content {

namespace {

// How long a closing socket waits for the server's close frame.
constexpr int kClosingHandshakeMilliseconds = 5000;
// The close code of a close frame that carried none.
constexpr uint16_t kNoStatusReceived = 1005;
constexpr uint16_t kProtocolError = 1002;
// Close codes of a server's message that the socket cannot take: text that is no UTF-8, and a
// message larger than kMaxWebSocketMessageBytes.
constexpr uint16_t kInvalidFramePayloadData = 1007;
constexpr uint16_t kMessageTooBig = 1009;
// A message joined from fragments stops growing here: a server could otherwise send fragments
// without end, and the message must reach the page in one piece, well inside one IPC message.
constexpr size_t kMaxWebSocketMessageBytes = size_t{64} << 20;

}  // namespace

struct PageWebSocket::Shared : std::enable_shared_from_this<PageWebSocket::Shared> {
  Shared(Client* client, std::shared_ptr<base::SequencedTaskRunner> runner)
      : client(client),
        runner(std::move(runner)),
        wake_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ~Shared() {
    if (wake_fd >= 0)
      close(wake_fd);
  }

  // UI thread: runs `tell` with the client while the socket lives.
  template <typename Tell>
  void Post(Tell tell) {
    // The task holds a reference to Shared, so `alive` can still be read after the socket's
    // destruction. It is checked when the task runs and not when it is posted, since the socket
    // may go in between.
    runner->PostTask(FROM_HERE, base::BindOnce(
                                    [](std::shared_ptr<Shared> shared, Tell tell) {
                                      if (shared->alive)
                                        tell(shared->client);
                                    },
                                    shared_from_this(), std::move(tell)));
  }
  // Adds 1 to the eventfd's counter, which stays readable until it is read. Several wakes can
  // merge into one, so the reader has to empty the whole queue each time.
  void Wake() {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(wake_fd, &one, sizeof(one));
  }
  void Queue(std::string frame, size_t message_bytes, bool is_close) {
    {
      std::lock_guard<std::mutex> hold(lock);
      // `message_bytes` is the size of the page's data without the frame's header; it is 0 for a
      // close frame.
      outgoing.push_back({std::move(frame), message_bytes, is_close});
    }
    Wake();
  }

  // The socket's thread.
  void Run(std::shared_ptr<net::WebSocketConnection> connection);
  bool WriteQueued(net::WebSocketConnection& connection);
  void End(bool was_clean, uint16_t code, std::string reason) {
    // Reached from both threads, hence the atomic exchange: the first caller posts OnClosed(), and
    // the others return.
    if (ended.exchange(true))
      return;
    Post([was_clean, code, reason = std::move(reason)](Client* client) {
      client->OnClosed(was_clean, code, reason);
    });
  }

  // Fails the connection for what the server sent: the server hears why (`code`), the page that
  // the socket closed abnormally (an error, then close 1006).
  void Fail(net::WebSocketConnection& connection, uint16_t code) {
    // A second close frame must not follow one already sent, so in that case only the page is
    // told.
    if (!close_sent) {
      connection.Write(
          net::EncodeClientFrame(net::WebSocketOpcode::kClose, net::ClosePayload(code, "")));
      close_sent = true;
    }
    End(false, kWebSocketAbnormalClosure, std::string());
  }

  Client* const client;
  const std::shared_ptr<base::SequencedTaskRunner> runner;
  const int wake_fd;
  // UI thread.
  bool alive = true;
  // Set once the handshake succeeds; until then Send() drops its data and Close() ends the socket
  // without a close frame.
  bool open = false;
  std::thread thread;
  // Tells the thread to leave; it is set before Wake(), so the woken thread sees it.
  std::atomic<bool> stop{false};
  std::atomic<bool> ended{false};
  // Guards `outgoing`, which the UI thread fills and the socket's thread empties.
  std::mutex lock;
  struct Outgoing {
    std::string frame;
    size_t message_bytes;
    bool is_close;
  };
  std::deque<Outgoing> outgoing;
  // The socket's thread.
  bool close_sent = false;
};

// Writes what is queued, in order, and returns false when the connection fails.
bool PageWebSocket::Shared::WriteQueued(net::WebSocketConnection& connection) {
  std::deque<Outgoing> frames;
  {
    std::lock_guard<std::mutex> hold(lock);
    // Swapping keeps the lock short, so a slow network write does not block the UI thread in
    // Queue().
    frames.swap(outgoing);
  }
  for (Outgoing& out : frames) {
    // Nothing may follow a close frame. With data, close, data queued, the second data frame is
    // dropped and its bytes are not reported as sent.
    if (close_sent)
      break;
    if (!connection.Write(out.frame))
      return false;
    close_sent = out.is_close;
    if (out.message_bytes > 0)
      Post([bytes = out.message_bytes](Client* client) { client->OnSent(bytes); });
  }
  return true;
}

// The thread's loop: waits for the connection or a wake, writes first, then reads. It leaves
// through End() or Fail(), or silently when `stop` is set, since the client is then no longer to
// be called.
void PageWebSocket::Shared::Run(std::shared_ptr<net::WebSocketConnection> connection) {
  net::WebSocketFrameReader reader;
  std::vector<net::WebSocketFrame> frames;
  // The message being put together from its fragments.
  std::string message;
  bool message_is_text = false;
  bool in_message = false;
  char buffer[64 * 1024];
  while (!stop) {
    pollfd watched[] = {{connection->fd(), POLLIN, 0}, {wake_fd, POLLIN, 0}};
    // Without a sent close frame the wait has no limit (-1). After one, 5000 ms with nothing on
    // either descriptor end the socket as an abnormal closure.
    const int ready = poll(watched, 2, close_sent ? kClosingHandshakeMilliseconds : -1);
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready == 0)
      return End(false, kWebSocketAbnormalClosure, std::string());
    if (watched[1].revents & POLLIN) {
      uint64_t count = 0;
      // Resets the counter before the queue is emptied. In the other order, a frame queued between
      // the two steps would lose its wake and wait for the next one.
      [[maybe_unused]] ssize_t read_count = read(wake_fd, &count, sizeof(count));
      if (stop)
        return;
      if (!WriteQueued(*connection))
        return End(false, kWebSocketAbnormalClosure, std::string());
    }
    // Hang-ups and errors are passed on to Read(), whose result of 0 or less ends the socket.
    if (!(watched[0].revents & (POLLIN | POLLHUP | POLLERR)))
      continue;
    const long size = connection->Read(buffer, sizeof(buffer));
    if (size <= 0)
      return End(false, kWebSocketAbnormalClosure, std::string());
    frames.clear();
    // One read may complete several frames or none; the reader lives across the loop, so a frame
    // can arrive in pieces.
    if (!reader.Append(std::string_view(buffer, static_cast<size_t>(size)), &frames))
      return Fail(*connection, kProtocolError);
    for (net::WebSocketFrame& frame : frames) {
      switch (frame.opcode) {
        case net::WebSocketOpcode::kPing:
          connection->Write(net::EncodeClientFrame(net::WebSocketOpcode::kPong, frame.payload));
          break;
        case net::WebSocketOpcode::kPong:
          break;
        case net::WebSocketOpcode::kClose: {
          uint16_t code = kNoStatusReceived;
          std::string reason;
          if (frame.payload.size() >= 2) {
            // The code is sent high byte first: 0x03 0xE8 gives 3 * 256 + 232 = 1000. The casts to
            // uint8_t keep a byte such as 0xE8 from being sign-extended where char is signed.
            code = static_cast<uint16_t>((static_cast<uint8_t>(frame.payload[0]) << 8) |
                                         static_cast<uint8_t>(frame.payload[1]));
            reason = frame.payload.substr(2);
          }
          if (!base::IsStringUTF8(reason))
            return Fail(*connection, kInvalidFramePayloadData);
          // Answers a close that the server began. If ours went out first, this frame is the
          // server's answer and gets no reply.
          if (!close_sent) {
            connection->Write(net::EncodeClientFrame(
                net::WebSocketOpcode::kClose,
                net::ClosePayload(code == kNoStatusReceived ? 0 : code, "")));
            close_sent = true;
          }
          return End(true, code, std::move(reason));
        }
        case net::WebSocketOpcode::kText:
        case net::WebSocketOpcode::kBinary:
          // A new message may not begin before the previous one has had its final fragment.
          if (in_message)
            return End(false, kWebSocketAbnormalClosure, std::string());
          if (frame.payload.size() > kMaxWebSocketMessageBytes)
            return Fail(*connection, kMessageTooBig);
          in_message = true;
          message_is_text = frame.opcode == net::WebSocketOpcode::kText;
          message = std::move(frame.payload);
          break;
        case net::WebSocketOpcode::kContinuation:
          if (!in_message)
            return End(false, kWebSocketAbnormalClosure, std::string());
          // `message` never exceeds the limit, so the subtraction cannot wrap, whereas adding the
          // sizes would need its own check. With 60 MiB joined, a 5 MiB fragment exceeds the 4 MiB
          // left and is refused.
          if (frame.payload.size() > kMaxWebSocketMessageBytes - message.size())
            return Fail(*connection, kMessageTooBig);
          message += frame.payload;
          break;
      }
      // Control frames may arrive between fragments and have `fin` set themselves; without the
      // opcode test a ping would deliver half a message.
      if (in_message && frame.fin && !net::IsControlOpcode(frame.opcode)) {
        in_message = false;
        // Checked on the joined text, because a character may be split between two fragments.
        if (message_is_text && !base::IsStringUTF8(message))
          return Fail(*connection, kInvalidFramePayloadData);
        Post([is_text = message_is_text, data = std::move(message)](Client* client) {
          client->OnMessage(is_text, data);
        });
        // A moved-from string has no specified content, so it is emptied explicitly.
        message.clear();
      }
    }
  }
}

// Hears the handshake for the socket, if it is still wanted.
class PageWebSocket::Handshake : public WebSocketHandshakeClient {
 public:
  Handshake(std::weak_ptr<Shared> shared, std::vector<std::string> protocols)
      : shared_(std::move(shared)), protocols_(std::move(protocols)) {}

  void OnConnectionEstablished(net::WebSocketHandshakeResult result) override {
    std::shared_ptr<Shared> shared = shared_.lock();
    // The weak pointer alone is not enough: a posted task can keep Shared alive after the socket
    // is destroyed, and Close() may have ended it during the handshake.
    if (!shared || !shared->alive || shared->ended)
      return;
    std::string protocol;
    for (const auto& [name, value] : result.headers) {
      if (base::EqualsCaseInsensitiveASCII(name, "Sec-WebSocket-Protocol"))
        protocol = value;
    }
    // A server that picks a protocol the page did not offer breaks the handshake.
    const bool offered = protocol.empty() || std::find(protocols_.begin(), protocols_.end(),
                                                       protocol) != protocols_.end();
    // The comparison is exact: if the page offered "chat", an answer of "Chat" fails. An answer
    // without a protocol is accepted.
    if (!offered)
      return OnFailure(net::ERR_INVALID_RESPONSE, result);
    // Set before OnOpened() so that the client can send from within it. Such frames wait in the
    // queue, and the pending wake makes the new thread's first poll() return at once.
    shared->open = true;
    shared->client->OnOpened(protocol);
    // The thread starts after OnOpened(), so no message can be posted before the client knows of
    // the opening. It gets a plain pointer, which holds because the destructor joins it.
    shared->thread = std::thread(&Shared::Run, shared.get(), std::move(result.connection));
  }

  void OnFailure(int net_error, const net::WebSocketHandshakeResult& result) override {
    std::shared_ptr<Shared> shared = shared_.lock();
    if (!shared || !shared->alive || shared->ended)
      return;
    // Called directly while End() posts, so the client hears the failure before the close.
    shared->client->OnFailed();
    shared->End(false, kWebSocketAbnormalClosure, std::string());
  }

 private:
  const std::weak_ptr<Shared> shared_;
  const std::vector<std::string> protocols_;
};

PageWebSocket::PageWebSocket(FrameHost* frame,
                             const url::Url& url,
                             const std::vector<std::string>& protocols,
                             Client* client)
    : shared_(std::make_shared<Shared>(client, base::SequencedTaskRunner::GetCurrentDefault())) {
  std::vector<std::pair<std::string, std::string>> headers = {
      {"Origin", frame->GetLastCommittedOrigin().Serialize()}};
  if (!protocols.empty())
    headers.emplace_back("Sec-WebSocket-Protocol", base::JoinString(protocols, ", "));
  // The handshake gets a weak reference, so a pending connection does not keep the socket's state
  // alive.
  ConnectWebSocket(frame, url, frame->GetMainFrame()->GetLastCommittedURL(),
                   std::make_unique<Handshake>(shared_, protocols), std::move(headers));
}

PageWebSocket::~PageWebSocket() {
  // The order matters: `alive` silences tasks already posted, `stop` precedes the wake that makes
  // the thread look at it, and the join ensures that nothing uses Shared through the plain pointer
  // any more. Frames still queued are not sent. Without a finished handshake there is no thread to
  // join.
  shared_->alive = false;
  shared_->stop = true;
  shared_->Wake();
  if (shared_->thread.joinable())
    shared_->thread.join();
}

void PageWebSocket::Send(bool is_text, std::string data) {
  if (!shared_->open)
    return;
  const size_t size = data.size();
  // An empty message is sent too, but with size 0 it produces no OnSent().
  shared_->Queue(net::EncodeClientFrame(
                     is_text ? net::WebSocketOpcode::kText : net::WebSocketOpcode::kBinary, data),
                 size, /*is_close=*/false);
}

void PageWebSocket::Close(uint16_t code, const std::string& reason) {
  if (!shared_->open) {
    // Before the handshake ends the socket simply ends; the handshake's answer is dropped.
    shared_->End(false, kWebSocketAbnormalClosure, std::string());
    return;
  }
  // Takes its place behind messages already queued, so they are written first. The client hears
  // OnClosed() when the server answers, the connection fails or the wait runs out.
  shared_->Queue(
      net::EncodeClientFrame(net::WebSocketOpcode::kClose, net::ClosePayload(code, reason)), 0,
      /*is_close=*/true);
}

}  // namespace content
