/*
 * Serves the DevTools targets over HTTP and WebSocket, split between two threads. The server's
 * thread owns the sockets and turns bytes into requests and messages; the UI thread owns the
 * targets and decides the answers. The two halves share no objects and post tasks that name a
 * connection by its number, and a task whose connection has gone finds nothing and does nothing. A
 * request travels from Connection::Take to UiSide::Respond and back to Answer; once upgraded,
 * client messages go to UiSide::OnMessage, and replies return through SendText. Starting the
 * thread, creating the server and configuring the UI side happen in that order.
 */
#include "engine/content/devtools_http_handler.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "engine/base/command_line.h"
#include "engine/base/eintr_wrapper.h"
#include "engine/base/files.h"
#include "engine/base/json_writer.h"
#include "engine/base/logging.h"
#include "engine/base/string_number_conversions.h"
#include "engine/base/string_split.h"
#include "engine/base/string_util.h"
#include "engine/base/thread.h"
#include "engine/base/values.h"
#include "engine/base/weak_ptr.h"
#include "engine/content/browser_thread.h"
#include "engine/content/content_switches.h"
#include "engine/content/devtools_agent_host.h"
#include "engine/content/devtools_browser_target.h"
#include "engine/content/page_contents.h"
#include "engine/ipc/message_pump_epoll.h"
#include "engine/net/websocket_frames.h"
#include "engine/net/websocket_handshake.h"

namespace content {
namespace {

// A request head larger than this is refused: no client of the server sends one.
constexpr size_t kMaxRequestHeadBytes = 64 * 1024;
// Used for matching request paths as well as for building the URLs handed to clients, so both stay
// in step.
constexpr char kPagePathPrefix[] = "/devtools/page/";
constexpr char kBrowserPathPrefix[] = "/devtools/browser/";

std::string WriteJson(base::Value value) {
  std::string json;
  base::JSONWriter::WriteWithOptions(value, base::JSONWriter::OPTIONS_PRETTY_PRINT, &json);
  return json;
}

struct HttpRequest {
  std::string method;
  std::string path;
  // Names in lower case.
  std::map<std::string, std::string> headers;

  // The name has to be given in lower case, as the map's keys are. The pointer is into the request
  // and lasts as long as it does.
  const std::string* Header(const std::string& name) const {
    const auto it = headers.find(name);
    return it == headers.end() ? nullptr : &it->second;
  }
};

// What the UI thread answers to a request.
struct HttpResponse {
  int status = 200;
  std::string reason = "OK";
  std::string content_type = "application/json; charset=UTF-8";
  std::string body;
  // Set when the request becomes a WebSocket: its accept key.
  std::string websocket_accept;
};

HttpResponse Plain(int status, std::string reason, std::string body) {
  HttpResponse response;
  response.status = status;
  response.reason = std::move(reason);
  response.content_type = "text/plain; charset=UTF-8";
  response.body = std::move(body);
  return response;
}

// Parses one request head; nullopt while it is incomplete. `malformed` when it cannot be one.
std::optional<HttpRequest> ParseRequest(const std::string& buffer, bool* malformed) {
  // Called again with the whole buffer after each read until the blank line that ends a head has
  // arrived. Bytes after it are left for the caller.
  const size_t end = buffer.find("\r\n\r\n");
  if (end == std::string::npos) {
    *malformed = buffer.size() > kMaxRequestHeadBytes;
    return std::nullopt;
  }
  std::vector<std::string> lines = base::SplitStringUsingSubstr(
      buffer.substr(0, end), "\r\n", base::KEEP_WHITESPACE, base::SPLIT_WANT_ALL);
  // Empty parts are dropped, so repeated spaces do no harm, but exactly three parts must remain:
  // method, path and version.
  std::vector<std::string> request_line =
      base::SplitString(lines[0], " ", base::KEEP_WHITESPACE, base::SPLIT_WANT_NONEMPTY);
  if (request_line.size() != 3 || !request_line[2].starts_with("HTTP/1.")) {
    *malformed = true;
    return std::nullopt;
  }
  HttpRequest request;
  request.method = request_line[0];
  request.path = request_line[1];
  for (size_t i = 1; i < lines.size(); ++i) {
    // Splits at the first colon, so a port stays in the value: "Host: localhost:9222" gives "host"
    // and "localhost:9222". A line without a colon, or with nothing before it, spoils the whole
    // request.
    const size_t colon = lines[i].find(':');
    if (colon == std::string::npos || colon == 0) {
      *malformed = true;
      return std::nullopt;
    }
    std::string name = base::ToLowerASCII(lines[i].substr(0, colon));
    std::string value(base::TrimWhitespaceASCII(lines[i].substr(colon + 1), base::TRIM_ALL));
    // A header that comes twice keeps its last value.
    request.headers[std::move(name)] = std::move(value);
  }
  return request;
}

// Without the switch no origin is allowed. Otherwise its value is a comma-separated list, in which
// an entry matches the whole origin regardless of case and "*" matches any.
bool OriginAllowed(const std::string& origin) {
  const base::CommandLine* command_line = base::CommandLine::ForCurrentProcess();
  if (!command_line->HasSwitch(switches::kRemoteAllowOrigins))
    return false;
  for (const std::string& allowed :
       base::SplitString(command_line->GetSwitchValueASCII(switches::kRemoteAllowOrigins), ",",
                         base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY)) {
    if (allowed == "*" || base::EqualsCaseInsensitiveASCII(allowed, origin))
      return true;
  }
  return false;
}

class RemoteDebuggingServer;

// The server's one instance and its thread's runner; set once and kept for the process's life.
RemoteDebuggingServer* g_server = nullptr;
// Allocated once and not destroyed, so tasks posted late in the process's life still find it. It
// is filled before the first task is posted to the server's thread.
std::shared_ptr<base::SingleThreadTaskRunner>& ServerRunner() {
  static auto* runner = new std::shared_ptr<base::SingleThreadTaskRunner>;
  return *runner;
}
std::shared_ptr<base::SingleThreadTaskRunner> UiRunner() {
  return BrowserThread::GetTaskRunnerForThread(BrowserThread::UI);
}

void PostToServer(base::OnceCallback<void(RemoteDebuggingServer*)> task) {
  ServerRunner()->PostTask(FROM_HERE,
                           base::BindOnce(
                               [](base::OnceCallback<void(RemoteDebuggingServer*)> task) {
                                 // g_server is read here, on the server's thread, where it is also
                                 // set. The UI side has connections to post about just after the
                                 // server exists.
                                 std::move(task).Run(g_server);
                               },
                               std::move(task)));
}

// The UI thread's side: the targets, and what each WebSocket connection is attached to.
class UiSide {
 public:
  static UiSide& Get() {
    static auto* side = new UiSide;
    return *side;
  }

  // Posted right after the server is created and ahead of any request from the same thread, so
  // Respond finds these values set.
  void Configure(DevToolsManagerDelegate* delegate, std::string browser_id, uint16_t port) {
    delegate_ = delegate;
    browser_id_ = std::move(browser_id);
    port_ = port;
  }
  const std::string& browser_id() const { return browser_id_; }

  HttpResponse Respond(int connection_id, const HttpRequest& request);
  void OnMessage(int connection_id, std::string text);
  void OnClosed(int connection_id);

 private:
  class Connection;
  class PageConnection;
  class BrowserConnection;

  std::string WebSocketUrl(const HttpRequest& request, const std::string& path) const {
    // Uses the name and port by which the client reached the server, so the URL also works through
    // a forwarded port: a client that asked for localhost:9000 is given localhost:9000 back. The
    // loopback address and the real port stand in when there is no Host header.
    const std::string* host = request.Header("host");
    return "ws://" + (host ? *host : "127.0.0.1:" + std::to_string(port_)) + path;
  }

  DevToolsManagerDelegate* delegate_ = nullptr;
  std::string browser_id_;
  uint16_t port_ = 0;
  std::map<int, std::unique_ptr<Connection>> connections_;
};

// The server's thread: the listening socket and the connections.
class RemoteDebuggingServer : public ipc::FdWatcher {
 public:
  // Must run on the server's thread, since it registers with the current thread's epoll pump. A
  // server that cannot watch its listening socket ends the process.
  explicit RemoteDebuggingServer(std::unique_ptr<net::TcpServerSocket> socket)
      : socket_(std::move(socket)) {
    CHECK(watch_.Watch(ipc::MessagePumpEpoll::Current(), socket_->fd(),
                       ipc::FdWatchController::kRead, this));
  }

  void SendText(int id, const std::string& text) {
    // The connection may have closed while the text was on its way from the UI thread; the text is
    // then dropped.
    if (Connection* connection = Find(id))
      connection->Write(net::EncodeServerFrame(net::WebSocketOpcode::kText, text));
  }
  void CloseConnection(int id) {
    if (Connection* connection = Find(id)) {
      // 1000 is the WebSocket code for a normal closure. Write can itself close the connection
      // when sending fails, but the object is removed in a later task, so the pointer still holds
      // for the next call.
      connection->Write(
          net::EncodeServerFrame(net::WebSocketOpcode::kClose, net::ClosePayload(1000, "")));
      connection->CloseWhenWritten();
    }
  }
  void Answer(int id, HttpResponse response) {
    Connection* connection = Find(id);
    if (!connection)
      return;
    std::string head =
        "HTTP/1.1 " + std::to_string(response.status) + " " + response.reason + "\r\n";
    // A filled accept key is what marks an upgrade. The connection stays open and its input is
    // read as frames from here on.
    if (!response.websocket_accept.empty()) {
      head += "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " +
              response.websocket_accept + "\r\n\r\n";
      connection->Write(head);
      connection->BecomeWebSocket();
      return;
    }
    // The length is counted in bytes, and the client is told that the connection ends: each plain
    // connection serves one request.
    head += "Content-Type: " + response.content_type +
            "\r\nContent-Length: " + std::to_string(response.body.size()) +
            "\r\nConnection: close\r\n\r\n";
    connection->Write(head + response.body);
    connection->CloseWhenWritten();
  }

  // ipc::FdWatcher (the listening socket):
  void OnFdReadable(int fd) override {
    // Takes every connection that is waiting, until Accept has none left. A refused one is dropped
    // with its handle at the end of its turn, and the loop goes on to the next.
    for (;;) {
      std::string peer;
      ipc::PlatformHandle accepted = socket_->Accept(&peer);
      if (!accepted.is_valid())
        return;
      // Only this machine's own programs may drive the application.
      if (!net::IsLoopbackAddress(peer)) {
        LOG(WARNING) << "refused a debugging connection from " << peer;
        continue;
      }
      // Numbers count up and are not given out again when a connection closes, so a late task for
      // an old connection does not reach a newer one.
      const int id = ++last_id_;
      connections_[id] = std::make_unique<Connection>(this, id, std::move(accepted));
    }
  }
  void OnFdWritable(int fd) override {}

 private:
  class Connection : public ipc::FdWatcher {
   public:
    Connection(RemoteDebuggingServer* server, int id, ipc::PlatformHandle socket)
        : server_(server), id_(id), socket_(std::move(socket)) {
      watch_.Watch(ipc::MessagePumpEpoll::Current(), socket_.get(), ipc::FdWatchController::kRead,
                   this);
    }

    // Queues the bytes behind those still waiting and sends what the socket takes at once, so the
    // order of calls is the order on the wire.
    void Write(const std::string& bytes) {
      if (closed_)
        return;
      out_ += bytes;
      Flush();
    }
    // Closes straight away when nothing is queued; otherwise the Flush that empties the queue does
    // it.
    void CloseWhenWritten() {
      close_when_written_ = true;
      Flush();
    }
    void BecomeWebSocket() { websocket_ = true; }

    // ipc::FdWatcher:
    void OnFdReadable(int fd) override {
      char buffer[16 * 1024];
      // Reads until the socket has nothing more, which needs a non-blocking socket: a blocking one
      // would hold up the whole thread here. End of stream and real errors both close the
      // connection.
      for (;;) {
        const ssize_t read = HANDLE_EINTR(::read(socket_.get(), buffer, sizeof(buffer)));
        if (read == 0 || (read < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
          Close();
          return;
        }
        if (read < 0)
          return;
        if (!Take(std::string_view(buffer, static_cast<size_t>(read))))
          return;
      }
    }
    void OnFdWritable(int fd) override { Flush(); }

   private:
    // False once the connection went.
    bool Take(std::string_view bytes) {
      // Once the connection is due to close, input is still drained from the socket but thrown
      // away.
      if (close_when_written_)
        return true;
      if (!websocket_) {
        if (request_sent_)
          return true;  // nothing more is read before the answer
        in_ += bytes;
        bool malformed = false;
        std::optional<HttpRequest> request = ParseRequest(in_, &malformed);
        if (malformed) {
          // Answer finds this same connection by its number, writes the reply and marks it for
          // closing, so bytes that come later meet the check above.
          server_->Answer(id_, Plain(400, "Bad Request", "The request is malformed."));
          return true;
        }
        if (!request)
          return true;
        // What follows the head is a WebSocket's first frames, when it becomes one.
        in_.erase(0, in_.find("\r\n\r\n") + 4);
        // Set before posting, so a connection sends one request at most to the UI thread.
        request_sent_ = true;
        // The task takes the number and not this object, which may be gone before the UI thread
        // answers.
        const int id = id_;
        UiRunner()->PostTask(
            FROM_HERE, base::BindOnce(
                           [](int id, HttpRequest request) {
                             HttpResponse response = UiSide::Get().Respond(id, request);
                             PostToServer(base::BindOnce(
                                 [](int id, HttpResponse response, RemoteDebuggingServer* server) {
                                   server->Answer(id, std::move(response));
                                 },
                                 id, std::move(response)));
                           },
                           id, std::move(*request)));
        return true;
      }
      // Frame bytes that arrived together with the request head wait in in_ and have to come
      // before the new ones. After the first pass in_ is empty and pending is just the new bytes.
      std::string pending = std::move(in_);
      in_.clear();
      pending += bytes;
      std::vector<net::WebSocketFrame> frames;
      // The reader is a member, so it lives across reads. When it refuses the input, none of the
      // frames from this batch are handled and the client gets a close frame.
      if (!reader_.Append(pending, &frames)) {
        server_->CloseConnection(id_);
        return true;
      }
      for (net::WebSocketFrame& frame : frames) {
        switch (frame.opcode) {
          case net::WebSocketOpcode::kPing:
            // The WebSocket protocol wants a pong to carry the payload of its ping.
            Write(net::EncodeServerFrame(net::WebSocketOpcode::kPong, frame.payload));
            break;
          case net::WebSocketOpcode::kClose:
            // Answers the client's close with one of the server's own; frames after it in the same
            // batch are ignored.
            server_->CloseConnection(id_);
            return true;
          case net::WebSocketOpcode::kPong:
            break;
          default:
            // Data frames are joined until one is marked as final: "ab" without the mark and then
            // "cd" with it arrive on the UI thread as "abcd". Pings and pongs between the pieces
            // leave message_ alone. Text and binary frames are treated the same.
            message_ += frame.payload;
            if (frame.fin) {
              const int id = id_;
              UiRunner()->PostTask(FROM_HERE, base::BindOnce(
                                                  [](int id, std::string text) {
                                                    UiSide::Get().OnMessage(id, std::move(text));
                                                  },
                                                  id, std::move(message_)));
              // A moved-from string has no guaranteed content, so it is emptied before the next
              // message gathers in it.
              message_.clear();
            }
        }
      }
      return true;
    }

    void Flush() {
      while (!out_.empty()) {
        // MSG_NOSIGNAL turns a write to a client that has gone into an error instead of a SIGPIPE,
        // which would by default end the process.
        const ssize_t written =
            HANDLE_EINTR(::send(socket_.get(), out_.data(), out_.size(), MSG_NOSIGNAL));
        if (written < 0) {
          if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // The socket is full: the rest stays in out_, and OnFdWritable calls back here when
            // there is room.
            watch_.SetInterest(ipc::FdWatchController::kRead | ipc::FdWatchController::kWrite);
            return;
          }
          Close();
          return;
        }
        // A send may take less than it was given: if 10 of 25 bytes went, the other 15 stay for
        // the next turn.
        out_.erase(0, static_cast<size_t>(written));
      }
      // Nothing is waiting, so the write interest is dropped again; otherwise a writable socket
      // could keep waking the thread for no work.
      watch_.SetInterest(ipc::FdWatchController::kRead);
      if (close_when_written_)
        Close();
    }

    // Ends the connection; the object goes in a task of its own (it may be inside its callback).
    void Close() {
      // Reading and writing can both end the connection, and the tasks below must be posted just
      // once.
      if (closed_)
        return;
      closed_ = true;
      watch_.Stop();
      // A plain HTTP request leaves no entry on the UI side, so there is nothing to remove there.
      if (websocket_) {
        const int id = id_;
        UiRunner()->PostTask(FROM_HERE,
                             base::BindOnce([](int id) { UiSide::Get().OnClosed(id); }, id));
      }
      // Until this task runs the object stays in the map, so callers further up the stack may
      // still touch its members. closed_ makes their writes do nothing.
      ServerRunner()->PostTask(FROM_HERE, base::BindOnce(
                                              [](int id) {
                                                if (g_server)
                                                  g_server->connections_.erase(id);
                                              },
                                              id_));
    }

    RemoteDebuggingServer* const server_;
    const int id_;
    ipc::PlatformHandle socket_;
    ipc::FdWatchController watch_;
    // Holds the request head as it arrives, and after the upgrade any frame bytes that came along
    // with it.
    std::string in_;
    std::string out_;
    // The payload of a message whose final frame has not come yet.
    std::string message_;
    net::WebSocketFrameReader reader_{net::WebSocketFrameReader::Peer::kClient};
    bool websocket_ = false;
    bool request_sent_ = false;
    bool close_when_written_ = false;
    bool closed_ = false;
  };

  Connection* Find(int id) {
    const auto it = connections_.find(id);
    return it == connections_.end() ? nullptr : it->second.get();
  }

  std::unique_ptr<net::TcpServerSocket> socket_;
  ipc::FdWatchController watch_;
  std::map<int, std::unique_ptr<Connection>> connections_;
  int last_id_ = 0;
};

// One WebSocket connection, on the UI thread.
class UiSide::Connection {
 public:
  explicit Connection(int id) : id_(id) {}
  virtual ~Connection() = default;
  virtual void OnMessage(std::string text) = 0;

 protected:
  // Runs on the UI thread and just posts, so it may be called from inside a host's callback. Texts
  // reach the server's thread in the order they were sent.
  void Send(std::string text) {
    PostToServer(base::BindOnce(
        [](int id, std::string text, RemoteDebuggingServer* server) { server->SendText(id, text); },
        id_, std::move(text)));
  }
  void CloseSocket() {
    PostToServer(base::BindOnce(
        [](int id, RemoteDebuggingServer* server) { server->CloseConnection(id); }, id_));
  }
  int id() const { return id_; }

 private:
  const int id_;
};

// A page target's client.
class UiSide::PageConnection : public Connection, public DevToolsAgentHostClient {
 public:
  // The host must not be null; Respond looks it up before it makes the connection.
  PageConnection(int id, std::shared_ptr<DevToolsAgentHost> host)
      : Connection(id), host_(std::move(host)) {
    host_->AttachClient(this);
  }
  ~PageConnection() override {
    // A host that has closed was already let go in AgentHostClosed and is not told to detach.
    if (host_)
      host_->DetachClient(this);
  }

  void OnMessage(std::string text) override {
    if (host_)
      host_->DispatchProtocolMessage(this, text);
  }

  // DevToolsAgentHostClient:
  void DispatchProtocolMessage(DevToolsAgentHost* host, std::string_view message) override {
    Send(std::string(message));
  }
  void AgentHostClosed(DevToolsAgentHost* host) override {
    // Lets the host go first, so messages that still arrive are dropped. This object itself stays
    // until the socket has closed and OnClosed removes it from the map.
    host_.reset();
    CloseSocket();
  }

 private:
  std::shared_ptr<DevToolsAgentHost> host_;
};

// The browser target's client.
class UiSide::BrowserConnection : public Connection {
 public:
  BrowserConnection(int id, DevToolsManagerDelegate* delegate)
      : Connection(id),
        target_(delegate,
                base::BindRepeating([](BrowserConnection* self,
                                       std::string message) { self->Send(std::move(message)); },
                                    this)) {}

  void OnMessage(std::string text) override { target_.DispatchProtocolMessage(std::move(text)); }

 private:
  DevToolsBrowserTarget target_;
};

HttpResponse UiSide::Respond(int connection_id, const HttpRequest& request) {
  // Comes before everything else, so it covers the plain pages as well as WebSockets. A request
  // without a Host header passes.
  if (const std::string* host = request.Header("host"); host && !IsDevToolsHostAllowed(*host))
    return Plain(500, "Internal Server Error", kDevToolsHostRefusal);
  // The query is cut off: "/json/list?t=1" is served as "/json/list". Without a question mark,
  // find gives npos and the whole path is kept.
  std::string path = request.path.substr(0, request.path.find('?'));
  const std::string* upgrade = request.Header("upgrade");
  const bool websocket = upgrade && base::EqualsCaseInsensitiveASCII(*upgrade, "websocket");
  if (websocket) {
    const std::string* origin = request.Header("origin");
    // Browsers name the page's origin in a WebSocket handshake, while other programs often send
    // none. A missing origin is accepted; one that is present must be on the list.
    if (origin && !OriginAllowed(*origin)) {
      return Plain(403, "Forbidden",
                   "Rejected an incoming WebSocket connection from the " + *origin +
                       " origin. Use the command line switch --" + switches::kRemoteAllowOrigins +
                       "=<origin> to allow connections from this origin.");
    }
    const std::string* key = request.Header("sec-websocket-key");
    if (!key || request.method != "GET")
      return Plain(400, "Bad Request", "Not a WebSocket handshake.");
    std::unique_ptr<Connection> connection;
    if (path.starts_with(kPagePathPrefix)) {
      if (std::shared_ptr<DevToolsAgentHost> host =
              DevToolsAgentHost::GetForId(path.substr(sizeof(kPagePathPrefix) - 1))) {
        connection = std::make_unique<PageConnection>(connection_id, std::move(host));
      }
    } else if (path == kBrowserPathPrefix + browser_id_) {
      connection = std::make_unique<BrowserConnection>(connection_id, delegate_);
    }
    if (!connection)
      return Plain(404, "Not Found", "No such target id: " + path);
    // Recorded before the answer goes back. The server's thread passes messages on just after it
    // has the answer, so the first of them finds its entry.
    connections_[connection_id] = std::move(connection);
    HttpResponse response;
    response.status = 101;
    response.reason = "WebSocket Protocol Handshake";
    // The server must prove that it read the key; a client refuses the upgrade if the value does
    // not match.
    response.websocket_accept = net::WebSocketAcceptFor(*key);
    return response;
  }
  if (request.method != "GET")
    return Plain(405, "Method Not Allowed", "Only GET is served.");
  if (path == "/json/version") {
    base::Value::Dict version = DevToolsBrowserTarget::VersionInfo();
    base::Value::Dict answer;
    answer.Set("Browser", version.FindString("product") ? *version.FindString("product") : "");
    answer.Set("Protocol-Version", "1.3");
    // The pointers are used unchecked because VersionInfo sets these keys in every case.
    answer.Set("User-Agent", *version.FindString("userAgent"));
    answer.Set("V8-Version", *version.FindString("jsVersion"));
    answer.Set("webSocketDebuggerUrl", WebSocketUrl(request, kBrowserPathPrefix + browser_id_));
    HttpResponse response;
    response.body = WriteJson(base::Value(std::move(answer)));
    return response;
  }
  if (path == "/json" || path == "/json/list") {
    base::Value::List targets;
    // The list is made afresh for each request, so it shows the pages that exist at that moment.
    for (const auto& host : DevToolsAgentHost::GetAll()) {
      base::Value::Dict target;
      target.Set("description", "");
      target.Set("id", host->GetId());
      target.Set("title", host->GetTitle());
      target.Set("type", DevToolsAgentHost::kTypePage);
      target.Set("url", host->GetURL());
      target.Set("webSocketDebuggerUrl", WebSocketUrl(request, kPagePathPrefix + host->GetId()));
      targets.Append(std::move(target));
    }
    HttpResponse response;
    response.body = WriteJson(base::Value(std::move(targets)));
    return response;
  }
  if (path == "/") {
    HttpResponse response;
    response.content_type = "text/html; charset=UTF-8";
    response.body = delegate_ ? delegate_->GetDiscoveryPageHTML() : std::string();
    return response;
  }
  return Plain(404, "Not Found", "Unknown path: " + path);
}

void UiSide::OnMessage(int connection_id, std::string text) {
  // Messages for a connection with no entry are dropped.
  const auto it = connections_.find(connection_id);
  if (it != connections_.end())
    it->second->OnMessage(std::move(text));
}

void UiSide::OnClosed(int connection_id) {
  // Destroying the entry is what detaches the client: a page connection leaves its host, and a
  // browser connection takes its target and that target's sessions along.
  connections_.erase(connection_id);
}

void StartOnServerThread(std::unique_ptr<DevToolsSocketFactory> factory,
                         base::FilePath output_dir,
                         DevToolsManagerDelegate* delegate) {
  // Runs on the server's thread, where the socket will be watched. If it cannot be created,
  // g_server stays null and the UI side is not configured; the thread goes on with nothing to
  // serve.
  std::unique_ptr<net::TcpServerSocket> socket = factory->CreateForHttpServer();
  if (!socket) {
    LOG(ERROR) << "the remote-debugging server could not listen";
    return;
  }
  // Asked of the socket itself, so it is the port really in use, and asked before the socket is
  // moved into the server.
  const uint16_t port = socket->GetLocalPort();
  g_server = new RemoteDebuggingServer(std::move(socket));
  const std::string browser_id = NewDevToolsId();
  // The rest belongs to the UI thread: UiSide is configured before the port file and the printed
  // line tell others that the server is there.
  UiRunner()->PostTask(
      FROM_HERE,
      base::BindOnce(
          [](DevToolsManagerDelegate* delegate, std::string browser_id, uint16_t port,
             base::FilePath output_dir) {
            UiSide::Get().Configure(delegate, browser_id, port);
            const std::string path = kBrowserPathPrefix + browser_id;
            // The file holds two lines, the port and the browser target's path, so a program that
            // started this one can build the WebSocket URL. It is written atomically, so a reader
            // does not see half of it. A failure is logged and the server goes on.
            if (!output_dir.empty() &&
                !base::WriteFileAtomically(output_dir.Append(kDevToolsActivePortFileName),
                                           std::to_string(port) + "\n" + path)) {
              LOG(ERROR) << "cannot write the debugging port file";
            }
            std::fprintf(stderr, "\nDevTools listening on ws://127.0.0.1:%u%s\n",
                         static_cast<unsigned>(port), path.c_str());
            // Programs that wait for this line on a pipe get it without delay.
            std::fflush(stderr);
          },
          delegate, browser_id, port, std::move(output_dir)));
}

}  // namespace

// Accepts numeric addresses and localhost and refuses other names, since a name can be made to
// resolve to this machine by whoever owns it, and a web page loaded under that name would count as
// having the same origin as this server.
bool IsDevToolsHostAllowed(std::string_view host) {
  std::string name;
  if (host.starts_with("[")) {
    const size_t close = host.find(']');
    if (close == std::string_view::npos)
      return false;
    // Takes what is between the brackets: in "[::1]:9222" the closing one is at 4, so 3 characters
    // from position 1 give "::1". What comes after the bracket is not looked at.
    name = std::string(host.substr(1, close - 1));
    in6_addr v6 = {};
    return inet_pton(AF_INET6, name.c_str(), &v6) == 1;
  }
  // Drops the port: "localhost:9222" becomes "localhost". Without a colon the whole text is the
  // name.
  name = std::string(host.substr(0, host.find(':')));
  if (base::EqualsCaseInsensitiveASCII(name, "localhost"))
    return true;
  in_addr v4 = {};
  // Just the full dotted form with four numbers passes; inet_pton does not accept shortened ones.
  return inet_pton(AF_INET, name.c_str(), &v4) == 1;
}

void StartRemoteDebuggingServer(std::unique_ptr<DevToolsSocketFactory> socket_factory,
                                const base::FilePath& output_dir,
                                const base::FilePath& frontend_dir,
                                DevToolsManagerDelegate* delegate) {
  // A second call does nothing, even when the first could not start the thread. The check has no
  // lock, so calls must not overlap.
  static base::Thread* thread = nullptr;
  if (thread)
    return;
  // Kept for the process's life: clients may connect until the very end.
  thread = new base::Thread("DevToolsHttpHandler");
  base::Thread::Options options;
  // The sockets are watched through MessagePumpEpoll::Current, which needs this thread to run that
  // kind of pump.
  options.message_pump_factory = base::BindOnce(&ipc::MessagePumpEpoll::Create);
  if (!thread->StartWithOptions(std::move(options)))
    return;
  // Has to be set before the first task is posted, because the code on both threads reaches the
  // server's thread through it.
  ServerRunner() = thread->task_runner();
  ServerRunner()->PostTask(
      FROM_HERE,
      base::BindOnce(&StartOnServerThread, std::move(socket_factory), output_dir, delegate));
}

}  // namespace content
