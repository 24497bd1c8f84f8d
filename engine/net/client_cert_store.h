// ClientCertStore: the client identities (a certificate, its intermediates and its private key)
// that the platform offers when a TLS server asks for a client certificate, as the user's
// personal certificate store would. The model keeps them in memory: the embedder or a test imports
// them, and the network layer lists those a server's request accepts.
//
//   net::ClientCertStore::GetInstance()->AddIdentity({leaf_der, intermediate_der}, key_der);
//   net::ClientCertIdentityList offered =
//       net::ClientCertStore::GetInstance()->GetClientCerts(request_info);
//
// Ownership: one process-wide store, never destroyed; GetClientCerts() hands out identities of
// their own, which keep their key alive however the store changes. Threading: any thread.
#ifndef ENGINE_NET_CLIENT_CERT_STORE_H_
#define ENGINE_NET_CLIENT_CERT_STORE_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/lock.h"
#include "engine/net/client_cert_identity.h"

namespace net {

class ClientCertStore {
 public:
  static ClientCertStore* GetInstance();

  ClientCertStore(const ClientCertStore&) = delete;
  ClientCertStore& operator=(const ClientCertStore&) = delete;

  // Imports an identity: `chain_der` holds the leaf first, then its intermediates;
  // `private_key_der` is the leaf's key (PKCS#8 or a traditional DER form). False, with nothing
  // imported, when a certificate or the key does not parse or the key is not the leaf's.
  // Observers of the certificate database hear of the change.
  bool AddIdentity(const std::vector<std::string>& chain_der, std::string_view private_key_der);
  void RemoveAllIdentities();

  // The identities whose certificates `request` accepts, in import order: every one when the
  // server names no authority, else those with a certificate of their chain issued by one of the
  // named authorities.
  ClientCertIdentityList GetClientCerts(const SSLCertRequestInfo& request);

  // One imported identity (defined with the store); shared with the identities handed out.
  struct Entry;

 private:
  ClientCertStore();
  ~ClientCertStore();

  base::Lock lock_;
  std::vector<std::shared_ptr<const Entry>> entries_;
};

}  // namespace net

#endif  // ENGINE_NET_CLIENT_CERT_STORE_H_
