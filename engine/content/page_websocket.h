// PageWebSocket: a page's WebSocket in the main process. The handshake goes through the frame's
// web socket connector (websocket_connector.h: the browser client's interception, the network
// context's cookies and certificates) with the document's origin and the protocols it asked
// for; then a thread of the socket's own reads the server's frames (websocket_frames.h),
// answers pings, joins fragments into messages and writes what the page sends. The client hears
// on the UI thread: open once, then messages, and the end once (clean with the close code and
// reason both sides agreed on, or not clean, code 1006, when the connection broke or the server
// broke the protocol).
//
// Ownership: whoever opened it (the render process host) owns it; destroying it drops the
// connection and says nothing more. Threading: UI thread, but for the socket's own thread.
#ifndef ENGINE_CONTENT_PAGE_WEBSOCKET_H_
#define ENGINE_CONTENT_PAGE_WEBSOCKET_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/url/url.h"

namespace content {

class FrameHost;

// The close code of a socket that ended without a closing handshake.
inline constexpr uint16_t kWebSocketAbnormalClosure = 1006;

class PageWebSocket {
 public:
  class Client {
   public:
    virtual ~Client() = default;
    virtual void OnOpened(const std::string& protocol) = 0;
    virtual void OnMessage(bool is_text, const std::string& data) = 0;
    // `bytes` of what the page sent went out.
    virtual void OnSent(size_t bytes) = 0;
    // The handshake failed: OnClosed() follows.
    virtual void OnFailed() = 0;
    virtual void OnClosed(bool was_clean, uint16_t code, const std::string& reason) = 0;
  };

  // Starts the handshake of `url` (ws: or wss:) for the document of `frame`. `client` outlives
  // the socket.
  PageWebSocket(FrameHost* frame,
                const url::Url& url,
                const std::vector<std::string>& protocols,
                Client* client);
  PageWebSocket(const PageWebSocket&) = delete;
  PageWebSocket& operator=(const PageWebSocket&) = delete;
  ~PageWebSocket();

  // Sends a message; dropped unless open.
  void Send(bool is_text, std::string data);
  // Starts the closing handshake with `code` (0: none) and `reason`.
  void Close(uint16_t code, const std::string& reason);

  // What the socket's thread and the UI thread share (page_websocket.cc).
  struct Shared;

 private:
  class Handshake;

  std::shared_ptr<Shared> shared_;
};

}  // namespace content

#endif  // ENGINE_CONTENT_PAGE_WEBSOCKET_H_
