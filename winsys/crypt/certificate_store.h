// Certificates, their chains, and the user's certificate stores.
//
// A certificate context holds one DER certificate and the certificates that came with it (its
// intermediates). CertGetCertificateChain builds the context's chain towards a trusted root and
// reports what is wrong with it as trust error bits. Trusted roots are the system's (the
// machine's certificate bundle, as OpenSSL finds it) and those in the current user's "Root"
// store. Every signature in the chain is checked, a self-signed root's own included.
//
// The current user's system stores are folders of DER files, one per certificate named by its
// SHA-256 fingerprint: $XDG_DATA_HOME/winsys/certificates/<store name>/ (by default under
// ~/.local/share). Adding writes the file atomically; adding one that is there replaces it.
//
// Answers:
// - CertCreateCertificateContextWithChain: a context, or null for bytes that are not a DER
//   certificate (or an intermediate that is not).
// - CertGetCertificateChain: true and a chain whose error status is 0 for a chain to a trusted
//   root, else the bits below (several may be set); false for a null context.
// - CertOpenStore(CERT_STORE_PROV_SYSTEM, 0, nullptr, CERT_SYSTEM_STORE_CURRENT_USER, name): a
//   store, or null for another provider or location, or an empty name or one that names no
//   plain folder.
// - CertAddCertificateContextToStore: true once the file is written; false (ERROR_ACCESS_DENIED)
//   when it cannot be.
//
// Threading: any thread; a context, chain or store is used by one thread at a time.
#ifndef WINSYS_CRYPT_CERTIFICATE_STORE_H_
#define WINSYS_CRYPT_CERTIFICATE_STORE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/file_path.h"
#include "winsys/kernel/handle.h"

namespace winsys {

// Trust error bits of a chain.
inline constexpr DWORD CERT_TRUST_NO_ERROR = 0x0;
inline constexpr DWORD CERT_TRUST_IS_NOT_TIME_VALID = 0x1;
inline constexpr DWORD CERT_TRUST_IS_REVOKED = 0x4;
inline constexpr DWORD CERT_TRUST_IS_NOT_SIGNATURE_VALID = 0x8;
inline constexpr DWORD CERT_TRUST_IS_UNTRUSTED_ROOT = 0x20;
inline constexpr DWORD CERT_TRUST_IS_PARTIAL_CHAIN = 0x10000;

inline constexpr DWORD CERT_STORE_PROV_SYSTEM = 10;
inline constexpr DWORD CERT_SYSTEM_STORE_CURRENT_USER = 0x10000;
inline constexpr DWORD CERT_STORE_ADD_REPLACE_EXISTING = 3;
inline constexpr DWORD CERT_CLOSE_STORE_FORCE_FLAG = 1;
inline constexpr char16_t kRootStoreName[] = u"Root";
inline constexpr uint32_t kCertChainParaSize = 96;

struct CERT_CONTEXT {
  std::string der;
  std::vector<std::string> intermediates;
};
using PCCERT_CONTEXT = const CERT_CONTEXT*;

struct CERT_CHAIN_PARA {
  uint32_t size = 0;
};

struct CERT_CHAIN_CONTEXT {
  DWORD error_status = 0;
};
using PCCERT_CHAIN_CONTEXT = const CERT_CHAIN_CONTEXT*;

struct CertificateStore;
using HCERTSTORE = CertificateStore*;

PCCERT_CONTEXT CertCreateCertificateContextWithChain(std::string_view der,
                                                     const std::vector<std::string>& intermediates);
bool CertFreeCertificateContext(PCCERT_CONTEXT context);

bool CertGetCertificateChain(void* chain_engine,
                             PCCERT_CONTEXT context,
                             const void* time,
                             HCERTSTORE additional_store,
                             const CERT_CHAIN_PARA* parameters,
                             DWORD flags,
                             void* reserved,
                             PCCERT_CHAIN_CONTEXT* chain);
void CertFreeCertificateChain(PCCERT_CHAIN_CONTEXT chain);

HCERTSTORE CertOpenStore(DWORD provider,
                         DWORD encoding,
                         void* crypt_provider,
                         DWORD flags,
                         std::u16string_view name);
bool CertAddCertificateContextToStore(HCERTSTORE store,
                                      PCCERT_CONTEXT context,
                                      DWORD disposition,
                                      PCCERT_CONTEXT* added);
bool CertCloseStore(HCERTSTORE store, DWORD flags);

// The folder of the current user's store `name`.
base::FilePath UserCertificateStoreFolder(std::string_view name);

}  // namespace winsys

#endif  // WINSYS_CRYPT_CERTIFICATE_STORE_H_
