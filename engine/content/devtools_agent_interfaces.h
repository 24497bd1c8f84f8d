// The engine's DevTools agent interfaces between a page's agent host in the main process
// (devtools_agent_host.h) and the agent in the renderer that shows the page's main frame
// (engine/renderer/devtools_agent.h):
//
// - DevToolsAgent, associated with the frame (so that it keeps order with the frame's commit):
//   the main process opens one session per client with AttachSession.
// - DevToolsSession, on a pipe of its own: the client's protocol messages, main process →
//   renderer. The renderer reads this pipe on a thread of its own, so that a page paused in the
//   debugger (whose render thread waits inside the script) still hears its resume and steps.
// - DevToolsSessionHost, on a pipe of its own: the renderer's answers and events for the client.
//
// Methods (interface, ordinal, id, kind; parameter record):
//   DevToolsAgent        0 AttachSession            0x44544101 no answer  24: 8 session
//                          (interface endpoint, DevToolsSession's receiver), 16 host (interface
//                          endpoint, DevToolsSessionHost's remote)
//   DevToolsSession      0 DispatchProtocolMessage  0x44544201 no answer  16: 8 text message
//   DevToolsSessionHost  0 DispatchProtocolMessage  0x44544301 no answer  16: 8 text message
//
// Messages are the DevTools protocol's JSON texts, passed as they are.
//
// Threading: proxy and stub run on the sequence their end is bound on.
#ifndef ENGINE_CONTENT_DEVTOOLS_AGENT_INTERFACES_H_
#define ENGINE_CONTENT_DEVTOOLS_AGENT_INTERFACES_H_

#include <cstdint>
#include <string>

#include "engine/ipc/interface_endpoint_client.h"
#include "engine/ipc/message.h"
#include "engine/ipc/message_validator.h"
#include "engine/ipc/pending_endpoints.h"
#include "engine/ipc/responder.h"

namespace content {

class DevToolsSession;
class DevToolsSessionHost;

class DevToolsAgentProxy;
class DevToolsAgentStub;
class DevToolsSessionProxy;
class DevToolsSessionStub;
class DevToolsSessionHostProxy;
class DevToolsSessionHostStub;

class DevToolsAgent {
 public:
  static constexpr char Name_[] = "brindlex.engine.DevToolsAgent";
  static const ipc::InterfaceInfo& Info_();
  using Proxy_ = DevToolsAgentProxy;
  using Stub_ = DevToolsAgentStub;
  enum MessageId : uint32_t { kAttachSessionId = 0x44544101 };

  virtual ~DevToolsAgent() = default;
  // A new client: its messages arrive on `session`, and what the page's agent says to it goes
  // to `host`.
  virtual void AttachSession(ipc::PendingReceiver<DevToolsSession> session,
                             ipc::PendingRemote<DevToolsSessionHost> host) = 0;
};

class DevToolsSession {
 public:
  static constexpr char Name_[] = "brindlex.engine.DevToolsSession";
  static const ipc::InterfaceInfo& Info_();
  using Proxy_ = DevToolsSessionProxy;
  using Stub_ = DevToolsSessionStub;
  enum MessageId : uint32_t { kDispatchProtocolMessageId = 0x44544201 };

  virtual ~DevToolsSession() = default;
  virtual void DispatchProtocolMessage(const std::string& message) = 0;
};

class DevToolsSessionHost {
 public:
  static constexpr char Name_[] = "brindlex.engine.DevToolsSessionHost";
  static const ipc::InterfaceInfo& Info_();
  using Proxy_ = DevToolsSessionHostProxy;
  using Stub_ = DevToolsSessionHostStub;
  enum MessageId : uint32_t { kDispatchProtocolMessageId = 0x44544301 };

  virtual ~DevToolsSessionHost() = default;
  virtual void DispatchProtocolMessage(const std::string& message) = 0;
};

// The id the DevTools protocol names a frame by, on both sides: its frame tree node id, as text.
inline std::string DevToolsFrameId(int frame_tree_node_id) {
  return std::to_string(frame_tree_node_id);
}

class DevToolsAgentProxy : public DevToolsAgent {
 public:
  // `client` is the bound endpoint; it outlives the proxy.
  explicit DevToolsAgentProxy(ipc::InterfaceEndpointClient* client) : client_(client) {}
  void AttachSession(ipc::PendingReceiver<DevToolsSession> session,
                     ipc::PendingRemote<DevToolsSessionHost> host) override;

 private:
  ipc::InterfaceEndpointClient* const client_;
};

class DevToolsSessionProxy : public DevToolsSession {
 public:
  explicit DevToolsSessionProxy(ipc::InterfaceEndpointClient* client) : client_(client) {}
  void DispatchProtocolMessage(const std::string& message) override;

 private:
  ipc::InterfaceEndpointClient* const client_;
};

class DevToolsSessionHostProxy : public DevToolsSessionHost {
 public:
  explicit DevToolsSessionHostProxy(ipc::InterfaceEndpointClient* client) : client_(client) {}
  void DispatchProtocolMessage(const std::string& message) override;

 private:
  ipc::InterfaceEndpointClient* const client_;
};

// As every stub: false for an id that is not the interface's or a record that cannot be read.
class DevToolsAgentStub {
 public:
  static bool Accept(DevToolsAgent* impl, ipc::Message* message);
  static bool AcceptWithResponder(DevToolsAgent* impl,
                                  ipc::Message* message,
                                  ipc::Responder responder) {
    return false;
  }
};

class DevToolsSessionStub {
 public:
  static bool Accept(DevToolsSession* impl, ipc::Message* message);
  static bool AcceptWithResponder(DevToolsSession* impl,
                                  ipc::Message* message,
                                  ipc::Responder responder) {
    return false;
  }
};

class DevToolsSessionHostStub {
 public:
  static bool Accept(DevToolsSessionHost* impl, ipc::Message* message);
  static bool AcceptWithResponder(DevToolsSessionHost* impl,
                                  ipc::Message* message,
                                  ipc::Responder responder) {
    return false;
  }
};

}  // namespace content

#endif  // ENGINE_CONTENT_DEVTOOLS_AGENT_INTERFACES_H_
