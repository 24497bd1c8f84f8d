// TlsConfigClient: how a network context hears that its TLS configuration changed. The context
// holds the receiving end (NetworkContextParams::tls_config_client_receiver); whoever owns the
// context's settings keeps the remote and sends each new configuration, which the context's
// connections follow from then on.
//
// Methods (id, kind; parameter record):
//   OnTlsConfigUpdated  0x5e1b7c03 no answer  24: 8 lowest version, 12 highest version (32-bit
//                       TlsVersion numbers), 16 disabled cipher suites (bytes: 16-bit numbers,
//                       little-endian)
//
// Threading: proxy and stub run on the sequence their end is bound on.
#ifndef ENGINE_NET_TLS_CONFIG_CLIENT_H_
#define ENGINE_NET_TLS_CONFIG_CLIENT_H_

#include <cstdint>

#include "engine/ipc/interface_endpoint_client.h"
#include "engine/ipc/message.h"
#include "engine/ipc/message_validator.h"
#include "engine/ipc/responder.h"
#include "engine/net/tls_config.h"

namespace net {

class TlsConfigClientProxy;
class TlsConfigClientStub;

class TlsConfigClient {
 public:
  static constexpr char Name_[] = "brindlex.net.TlsConfigClient";
  static const ipc::InterfaceInfo& Info_();
  using Proxy_ = TlsConfigClientProxy;
  using Stub_ = TlsConfigClientStub;

  enum MessageId : uint32_t {
    kOnTlsConfigUpdatedId = 0x5e1b7c03,
  };

  virtual ~TlsConfigClient() = default;
  virtual void OnTlsConfigUpdated(const TlsConfig& config) = 0;
};

class TlsConfigClientProxy : public TlsConfigClient {
 public:
  // `client` is the bound end; it outlives the proxy.
  explicit TlsConfigClientProxy(ipc::InterfaceEndpointClient* client) : client_(client) {}
  void OnTlsConfigUpdated(const TlsConfig& config) override;

 private:
  ipc::InterfaceEndpointClient* const client_;
};

class TlsConfigClientStub {
 public:
  // False for another id or a record that cannot be read (a version the engine does not number,
  // an odd count of suite bytes); nothing is dispatched then.
  static bool Accept(TlsConfigClient* impl, ipc::Message* message);
  static bool AcceptWithResponder(TlsConfigClient* impl,
                                  ipc::Message* message,
                                  ipc::Responder responder);
};

}  // namespace net

#endif  // ENGINE_NET_TLS_CONFIG_CLIENT_H_
