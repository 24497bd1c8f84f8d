// CookieChangeListener: the network service tells a listener of a partition's cookie manager
// (cookie_manager.h) about each cookie change. The listener's end is in the main process; the
// manager holds the remote end, so a restarted network service disconnects every listener.
//
// Methods (id, kind; parameter record):
//   OnCookieChange  0x2c9d7e41 no answer  72: 8 name, 16 value, 24 domain, 32 path (texts),
//                   40 creation time, 48 expiry time (script times, 64-bit floats),
//                   56 flags (bit 0 secure, 1 HTTP only, 2 has creation time, 3 has expiry
//                   time), 60 same-site (32-bit), 64 cause (32-bit)
//
// Threading: proxy and stub run on the sequence their end is bound on.
#ifndef ENGINE_NET_COOKIE_CHANGE_LISTENER_H_
#define ENGINE_NET_COOKIE_CHANGE_LISTENER_H_

#include <cstdint>

#include "engine/ipc/interface_endpoint_client.h"
#include "engine/ipc/message.h"
#include "engine/ipc/message_validator.h"
#include "engine/ipc/responder.h"
#include "engine/net/canonical_cookie.h"

namespace net {

class CookieChangeListenerProxy;
class CookieChangeListenerStub;

class CookieChangeListener {
 public:
  static constexpr char Name_[] = "brindlex.net.CookieChangeListener";
  static const ipc::InterfaceInfo& Info_();
  using Proxy_ = CookieChangeListenerProxy;
  using Stub_ = CookieChangeListenerStub;

  enum MessageId : uint32_t {
    kOnCookieChangeId = 0x2c9d7e41,
  };

  virtual ~CookieChangeListener() = default;
  virtual void OnCookieChange(const CookieChangeInfo& change) = 0;
};

class CookieChangeListenerProxy : public CookieChangeListener {
 public:
  // `client` is the bound end; it outlives the proxy.
  explicit CookieChangeListenerProxy(ipc::InterfaceEndpointClient* client) : client_(client) {}
  void OnCookieChange(const CookieChangeInfo& change) override;

 private:
  ipc::InterfaceEndpointClient* const client_;
};

class CookieChangeListenerStub {
 public:
  // False for another id or a record that cannot be read (a cause or same-site value the engine
  // does not number among them); nothing is dispatched then.
  static bool Accept(CookieChangeListener* impl, ipc::Message* message);
  static bool AcceptWithResponder(CookieChangeListener* impl,
                                  ipc::Message* message,
                                  ipc::Responder responder);
};

}  // namespace net

#endif  // ENGINE_NET_COOKIE_CHANGE_LISTENER_H_
