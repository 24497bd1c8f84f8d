/*
 * Keeps imported client identities in memory and offers those whose chain matches a server's list
 * of authorities. AddIdentity() parses and checks everything into a new Entry before it takes the
 * lock, and an Entry is constant once stored. GetClientCerts() wraps matching entries in
 * StoredIdentity objects that share them, so removal from the store does not affect identities
 * already handed out. Both changes to the store notify the certificate database after the lock is
 * released.
 */
#include "engine/net/client_cert_store.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <algorithm>
#include <utility>

#include "engine/net/cert_database.h"

namespace net {

namespace {

struct X509Deleter {
  void operator()(X509* certificate) const { X509_free(certificate); }
};
using ScopedX509 = std::unique_ptr<X509, X509Deleter>;

// d2i_X509 advances the pointer it is given, so it gets a local one. The result is null when the
// bytes do not parse.
ScopedX509 ParseDer(std::string_view der) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(der.data());
  return ScopedX509(d2i_X509(nullptr, &bytes, static_cast<long>(der.size())));
}

// Given a null pointer, i2d_X509_NAME allocates the buffer itself, which must go back through
// OPENSSL_free once copied. A failure gives an empty string.
std::string IssuerNameDer(X509* certificate) {
  unsigned char* bytes = nullptr;
  const int length = i2d_X509_NAME(X509_get_issuer_name(certificate), &bytes);
  if (length <= 0)
    return std::string();
  std::string der(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
  OPENSSL_free(bytes);
  return der;
}

class OpenSslPrivateKey : public SSLPrivateKey {
 public:
  // Takes over the caller's reference to the key and gives it up in the destructor.
  explicit OpenSslPrivateKey(EVP_PKEY* key) : key_(key) {}
  ~OpenSslPrivateKey() override { EVP_PKEY_free(key_); }
  EVP_PKEY* GetOpenSslKey() const override { return key_; }

 private:
  EVP_PKEY* const key_;
};

}  // namespace

struct ClientCertStore::Entry {
  X509CertificateRef certificate;
  std::shared_ptr<OpenSslPrivateKey> key;
  // The DER issuer name of each certificate of the chain.
  std::vector<std::string> issuers;
};

namespace {

class StoredIdentity : public ClientCertIdentity {
 public:
  explicit StoredIdentity(std::shared_ptr<const ClientCertStore::Entry> entry);
  void AcquirePrivateKey(PrivateKeyCallback callback) override;

 private:
  std::shared_ptr<const ClientCertStore::Entry> entry_;
};

}  // namespace

// The base class is initialised before entry_, so the certificate is read before `entry` is moved
// from.
StoredIdentity::StoredIdentity(std::shared_ptr<const ClientCertStore::Entry> entry)
    : ClientCertIdentity(entry->certificate), entry_(std::move(entry)) {}

// Answers before returning. The callback gets a shared reference, so the key may outlive this
// identity.
void StoredIdentity::AcquirePrivateKey(PrivateKeyCallback callback) {
  std::move(callback).Run(entry_->key);
}

// static
ClientCertStore* ClientCertStore::GetInstance() {
  // Initialised once even when several threads arrive together, and left allocated so that it
  // stays usable during shutdown.
  static ClientCertStore* const store = new ClientCertStore;
  return store;
}

ClientCertStore::ClientCertStore() = default;
ClientCertStore::~ClientCertStore() = default;

bool ClientCertStore::AddIdentity(const std::vector<std::string>& chain_der,
                                  std::string_view private_key_der) {
  // chain_der[0] is read further down, so an empty chain must stop here.
  if (chain_der.empty())
    return false;
  auto entry = std::make_shared<Entry>();
  std::vector<CertificateBufferRef> intermediates;
  ScopedX509 leaf;
  for (size_t i = 0; i < chain_der.size(); ++i) {
    ScopedX509 parsed = ParseDer(chain_der[i]);
    if (!parsed)
      return false;
    entry->issuers.push_back(IssuerNameDer(parsed.get()));
    if (i == 0)
      leaf = std::move(parsed);
    else
      intermediates.push_back(CertificateBuffer::Create(chain_der[i]));
  }
  entry->certificate = X509Certificate::CreateFromBuffer(CertificateBuffer::Create(chain_der[0]),
                                                         std::move(intermediates));
  const unsigned char* key_bytes = reinterpret_cast<const unsigned char*>(private_key_der.data());
  EVP_PKEY* key =
      d2i_AutoPrivateKey(nullptr, &key_bytes, static_cast<long>(private_key_der.size()));
  if (!key)
    return false;
  // Ownership passes to the entry before the match is checked, so the failing return below also
  // frees the key.
  entry->key = std::make_shared<OpenSslPrivateKey>(key);
  if (!entry->certificate || X509_check_private_key(leaf.get(), key) != 1)
    return false;
  {
    base::AutoLock hold(lock_);
    entries_.push_back(std::move(entry));
  }
  // Called without the lock, so an observer may call back into the store, for instance to list the
  // identities again.
  CertDatabase::GetInstance()->NotifyObserversClientCertStoreChanged();
  return true;
}

void ClientCertStore::RemoveAllIdentities() {
  {
    base::AutoLock hold(lock_);
    entries_.clear();
  }
  CertDatabase::GetInstance()->NotifyObserversClientCertStoreChanged();
}

ClientCertIdentityList ClientCertStore::GetClientCerts(const SSLCertRequestInfo& request) {
  std::vector<std::shared_ptr<const Entry>> entries;
  {
    // Copies only the shared pointers; the comparing is done on this snapshot without holding up
    // other threads.
    base::AutoLock hold(lock_);
    entries = entries_;
  }
  ClientCertIdentityList identities;
  for (std::shared_ptr<const Entry>& entry : entries) {
    // Names match byte for byte in their DER form. If A issued the leaf and B issued A's
    // certificate, the issuers are {A, B}: a request naming only B accepts the identity, one
    // naming only C does not.
    const bool accepted =
        request.cert_authorities.empty() ||
        std::any_of(entry->issuers.begin(), entry->issuers.end(), [&](const std::string& issuer) {
          return std::find(request.cert_authorities.begin(), request.cert_authorities.end(),
                           issuer) != request.cert_authorities.end();
        });
    if (accepted)
      identities.push_back(std::make_unique<StoredIdentity>(std::move(entry)));
  }
  return identities;
}

}  // namespace net
