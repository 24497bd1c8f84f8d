/*
 * Handles certificates as raw DER bytes: a context keeps the bytes, and the functions that need an
 * OpenSSL object parse them again and free it before returning. Adding to a store writes the bytes
 * into that store's folder, and chain building reads the user's "Root" folder afresh on each call,
 * so a root added there counts from the next call on. Contexts, chains and stores are made with
 * new, and each kind has its own function here that deletes it.
 */
#include "winsys/crypt/certificate_store.h"

#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <filesystem>
#include <memory>

#include "engine/base/environment.h"
#include "engine/base/files.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/base/xdg_util.h"

namespace winsys {

struct CertificateStore {
  base::FilePath folder;
};

namespace {

struct X509Deleter {
  void operator()(X509* certificate) const { X509_free(certificate); }
};
using ScopedX509 = std::unique_ptr<X509, X509Deleter>;

// Null when the bytes do not parse. d2i_X509 moves `bytes` past what it consumed, which is how the
// next check finds leftovers.
ScopedX509 ParseDer(std::string_view der) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(der.data());
  X509* certificate = d2i_X509(nullptr, &bytes, static_cast<long>(der.size()));
  // The certificate must fill the input: 900 bytes of certificate followed by one more byte are
  // refused.
  if (certificate && bytes != reinterpret_cast<const unsigned char*>(der.data()) + der.size()) {
    X509_free(certificate);
    return nullptr;
  }
  return ScopedX509(certificate);
}

// Two lowercase digits per byte, high half first: 0xAF becomes "af". A SHA-256 digest gives 64
// characters, and equal DER bytes give equal names, which is what makes a second add replace the
// first.
std::string FingerprintHex(std::string_view der) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(der.data(), der.size(), digest, &length, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0xF];
  }
  return hex;
}

DWORD TrustBitsOf(int error) {
  switch (error) {
    case X509_V_OK:
      return CERT_TRUST_NO_ERROR;
    case X509_V_ERR_CERT_NOT_YET_VALID:
    case X509_V_ERR_CERT_HAS_EXPIRED:
      return CERT_TRUST_IS_NOT_TIME_VALID;
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
    case X509_V_ERR_UNABLE_TO_DECRYPT_CERT_SIGNATURE:
      return CERT_TRUST_IS_NOT_SIGNATURE_VALID;
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
      return CERT_TRUST_IS_UNTRUSTED_ROOT;
    case X509_V_ERR_CERT_REVOKED:
      return CERT_TRUST_IS_REVOKED;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
      return CERT_TRUST_IS_PARTIAL_CHAIN;
    // An error without a case of its own still sets a bit, so it cannot pass for
    // CERT_TRUST_NO_ERROR.
    default:
      return CERT_TRUST_IS_PARTIAL_CHAIN;
  }
}

}  // namespace

base::FilePath UserCertificateStoreFolder(std::string_view name) {
  std::unique_ptr<base::Environment> environment = base::Environment::Create();
  return base::GetXDGDirectory(environment.get(), base::kXdgDataHomeVariable,
                               base::kDotLocalShareDir)
      .Append("winsys")
      .Append("certificates")
      .Append(name);
}

PCCERT_CONTEXT CertCreateCertificateContextWithChain(
    std::string_view der,
    const std::vector<std::string>& intermediates) {
  // The parsed object is dropped at once; parsing serves only to refuse bad bytes before a context
  // exists.
  if (!ParseDer(der))
    return nullptr;
  for (const std::string& intermediate : intermediates) {
    if (!ParseDer(intermediate))
      return nullptr;
  }
  return new CERT_CONTEXT{std::string(der), intermediates};
}

bool CertFreeCertificateContext(PCCERT_CONTEXT context) {
  delete context;
  return true;
}

// True means only that a result was made: the caller must read its error_status to learn whether
// the chain is trusted, and frees it with CertFreeCertificateChain. On false, *chain is left as it
// was.
bool CertGetCertificateChain(void* chain_engine,
                             PCCERT_CONTEXT context,
                             const void* time,
                             HCERTSTORE additional_store,
                             const CERT_CHAIN_PARA* parameters,
                             DWORD flags,
                             void* reserved,
                             PCCERT_CHAIN_CONTEXT* chain) {
  if (!context || !chain)
    return false;
  ScopedX509 leaf = ParseDer(context->der);
  if (!leaf)
    return false;
  X509_STORE* roots = X509_STORE_new();
  X509_STORE_set_default_paths(roots);
  const base::FilePath user_roots = UserCertificateStoreFolder("Root");
  std::error_code error;
  // With the error_code overload a missing folder gives an empty loop instead of an exception, so
  // a user without own roots gets the system's alone.
  for (const auto& entry : std::filesystem::directory_iterator(user_roots.value(), error)) {
    std::string der;
    if (base::ReadFileToString(base::FilePath(entry.path().string()), &der)) {
      // Files that do not parse are skipped. The store takes its own reference, so `root` can
      // release this one.
      if (ScopedX509 root = ParseDer(der))
        X509_STORE_add_cert(roots, root.get());
    }
  }
  STACK_OF(X509)* untrusted = sk_X509_new_null();
  for (const std::string& der : context->intermediates) {
    // The stack takes over the pointer without adding a reference, hence release();
    // sk_X509_pop_free frees it later.
    if (ScopedX509 intermediate = ParseDer(der))
      sk_X509_push(untrusted, intermediate.release());
  }
  X509_STORE_CTX* verification = X509_STORE_CTX_new();
  // Initialising resets the verification context, so the flags, callback and application data must
  // be set after it and before X509_verify_cert.
  X509_STORE_CTX_init(verification, roots, leaf.get(), untrusted);
  X509_STORE_CTX_set_flags(verification, X509_V_FLAG_CHECK_SS_SIGNATURE);
  DWORD error_status = 0;
  // Verification goes on after an error, so that every error's bits are collected.
  X509_STORE_CTX_set_verify_cb(verification, [](int ok, X509_STORE_CTX* context) -> int {
    if (!ok) {
      // Bits add up over the callback's calls: an expiry error and a self-signed error give 0x1 |
      // 0x20 = 0x21.
      auto* status = static_cast<DWORD*>(X509_STORE_CTX_get_app_data(context));
      *status |= TrustBitsOf(X509_STORE_CTX_get_error(context));
    }
    return 1;
  });
  X509_STORE_CTX_set_app_data(verification, &error_status);
  // Covers a failure that the callback did not record.
  if (X509_verify_cert(verification) <= 0 && error_status == 0)
    error_status = TrustBitsOf(X509_STORE_CTX_get_error(verification));
  // The verification context borrows the roots, leaf and intermediates, so it goes before them.
  X509_STORE_CTX_free(verification);
  sk_X509_pop_free(untrusted, X509_free);
  X509_STORE_free(roots);
  *chain = new CERT_CHAIN_CONTEXT{error_status};
  return true;
}

void CertFreeCertificateChain(PCCERT_CHAIN_CONTEXT chain) {
  delete chain;
}

HCERTSTORE CertOpenStore(DWORD provider,
                         DWORD encoding,
                         void* crypt_provider,
                         DWORD flags,
                         std::u16string_view name) {
  if (provider != CERT_STORE_PROV_SYSTEM || flags != CERT_SYSTEM_STORE_CURRENT_USER ||
      name.empty()) {
    return nullptr;
  }
  const std::string folder_name = base::UTF16ToUTF8(name);
  // The name becomes one path component, so separators and dot names, which would lead to another
  // folder, are refused. Opening creates nothing on disk; the folder is made by the first add.
  if (folder_name == "." || folder_name == ".." ||
      folder_name.find_first_of("/\\") != std::string::npos) {
    return nullptr;
  }
  return new CertificateStore{UserCertificateStoreFolder(folder_name)};
}

bool CertAddCertificateContextToStore(HCERTSTORE store,
                                      PCCERT_CONTEXT context,
                                      DWORD disposition,
                                      PCCERT_CONTEXT* added) {
  if (!store || !context) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (!base::CreateDirectory(store->folder) ||
      !base::WriteFileAtomically(store->folder.Append(FingerprintHex(context->der) + ".der"),
                                 context->der)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  // The caller gets a separate copy to free with CertFreeCertificateContext; `context` stays the
  // caller's too.
  if (added)
    *added = new CERT_CONTEXT(*context);
  return true;
}

bool CertCloseStore(HCERTSTORE store, DWORD flags) {
  // Only the handle goes; the files added through it stay.
  delete store;
  return true;
}

}  // namespace winsys
