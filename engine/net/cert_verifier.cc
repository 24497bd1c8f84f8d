/*
 * Verifies a certificate chain with OpenSSL and sums up its faults as one network error. Each
 * Verify() call builds its own store and context from what AddSystemRoots() and AddTrustAnchor()
 * recorded earlier. OpenSSL reports faults to KeepWorstError(), which translates them with
 * MapVerifyError(), ranks them with Severity() and lets the check go on. The chain OpenSSL built
 * is then copied into the result, along with whether its root is a known one.
 */
#include "engine/net/cert_verifier.h"

#include <openssl/err.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/base/logging.h"
#include "engine/net/net_errors.h"

namespace net {

namespace {

struct X509Deleter {
  void operator()(X509* certificate) const { X509_free(certificate); }
};
struct StoreDeleter {
  void operator()(X509_STORE* store) const { X509_STORE_free(store); }
};
struct StoreContextDeleter {
  void operator()(X509_STORE_CTX* context) const { X509_STORE_CTX_free(context); }
};
struct StackDeleter {
  // Frees the certificates as well as the stack, so the stack must own a reference to each one
  // pushed.
  void operator()(STACK_OF(X509) * stack) const { sk_X509_pop_free(stack, X509_free); }
};
using ScopedX509 = std::unique_ptr<X509, X509Deleter>;
using ScopedStack = std::unique_ptr<STACK_OF(X509), StackDeleter>;

ScopedX509 ParseDer(std::string_view der) {
  // d2i_X509 advances the pointer it is given, hence the local copy; bytes that do not parse give
  // null.
  const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
  return ScopedX509(d2i_X509(nullptr, &bytes, static_cast<long>(der.size())));
}

std::string ToDer(X509* certificate) {
  // Starting from null makes i2d_X509 allocate the buffer, which has to be freed here after the
  // copy.
  unsigned char* der = nullptr;
  const int length = i2d_X509(certificate, &der);
  if (length <= 0 || !der)
    return std::string();
  std::string bytes(reinterpret_cast<const char*>(der), static_cast<size_t>(length));
  OPENSSL_free(der);
  return bytes;
}

// The network error of one OpenSSL verification error.
int MapVerifyError(int verify_error) {
  switch (verify_error) {
    case X509_V_OK:
      return OK;
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
      return ERR_CERT_DATE_INVALID;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
      return ERR_CERT_COMMON_NAME_INVALID;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_CERT_UNTRUSTED:
    case X509_V_ERR_CERT_REJECTED:
    case X509_V_ERR_INVALID_CA:
    case X509_V_ERR_PATH_LENGTH_EXCEEDED:
      return ERR_CERT_AUTHORITY_INVALID;
    // A fault not listed above gets the highest severity, so no other fault can hide it.
    default:
      return ERR_CERT_INVALID;
  }
}

// How serious a network error is; the worst of a chain's is its result.
int Severity(int error) {
  switch (error) {
    case ERR_CERT_INVALID:
      return 4;
    case ERR_CERT_AUTHORITY_INVALID:
      return 3;
    case ERR_CERT_COMMON_NAME_INVALID:
      return 2;
    case ERR_CERT_DATE_INVALID:
      return 1;
    default:
      return 0;
  }
}

// Goes on past every error, keeping the worst (in the context's application data), so that a
// chain with several faults reports the most serious one rather than the first OpenSSL meets.
int KeepWorstError(int ok, X509_STORE_CTX* context) {
  if (!ok) {
    auto* worst = static_cast<int*>(X509_STORE_CTX_get_app_data(context));
    const int error = MapVerifyError(X509_STORE_CTX_get_error(context));
    // An expired certificate (1) under an untrusted issuer (3) ends as ERR_CERT_AUTHORITY_INVALID,
    // in whichever order the two are met.
    if (worst && Severity(error) > Severity(*worst))
      *worst = error;
  }
  // Tells OpenSSL to carry on, which also means X509_verify_cert() can succeed despite faults; the
  // verdict is in `worst`.
  return 1;
}

}  // namespace

CertVerifyResult::CertVerifyResult() = default;
CertVerifyResult::CertVerifyResult(const CertVerifyResult&) = default;
CertVerifyResult& CertVerifyResult::operator=(const CertVerifyResult&) = default;
CertVerifyResult::~CertVerifyResult() = default;

CertVerifier::CertVerifier() = default;
CertVerifier::~CertVerifier() = default;

void CertVerifier::AddSystemRoots() {
  // Only sets a flag; the roots are loaded in each Verify() call.
  use_system_roots_ = true;
}

bool CertVerifier::AddTrustAnchor(const X509CertificateRef& anchor) {
  if (!anchor)
    return false;
  anchors_.push_back(anchor);
  // Lets Verify() recognise an added root by its bytes and not report it as a known one.
  added_anchor_ders_.insert(std::string(anchor->der()));
  return true;
}

int CertVerifier::Verify(const X509CertificateRef& certificate,
                         std::string_view hostname,
                         base::Time now,
                         CertVerifyResult* result) const {
  *result = CertVerifyResult();
  // What the caller gets if no chain can be built: the certificate as passed in, with an error
  // already set.
  result->verified_cert = certificate;
  result->error = ERR_CERT_INVALID;
  if (!certificate)
    return result->error;
  // Pairs with ERR_pop_to_mark() below, which drops the OpenSSL errors queued in between so that
  // later calls on this thread do not see them. The lambda makes every early return pass through
  // it.
  ERR_set_mark();
  const int error = [&]() -> int {
    ScopedX509 leaf = ParseDer(certificate->der());
    std::unique_ptr<X509_STORE, StoreDeleter> store(X509_STORE_new());
    ScopedStack untrusted(sk_X509_new_null());
    if (!leaf || !store || !untrusted)
      return ERR_CERT_INVALID;
    // Failure here is not fatal: added anchors can still complete a chain.
    if (use_system_roots_ && !X509_STORE_set_default_paths(store.get()))
      LOG(WARNING) << "the platform's root certificates could not be read";
    for (const X509CertificateRef& anchor : anchors_) {
      ScopedX509 parsed = ParseDer(anchor->der());
      // The store takes its own reference, so `parsed` still frees ours; the stack below takes
      // none, hence the release().
      if (parsed)
        X509_STORE_add_cert(store.get(), parsed.get());
    }
    for (const CertificateBufferRef& intermediate : certificate->intermediate_buffers()) {
      ScopedX509 parsed = ParseDer(intermediate->der());
      if (parsed)
        sk_X509_push(untrusted.get(), parsed.release());
    }
    // Declared after the leaf, store and stack it points to, so that it is destroyed before them.
    std::unique_ptr<X509_STORE_CTX, StoreContextDeleter> context(X509_STORE_CTX_new());
    if (!context || !X509_STORE_CTX_init(context.get(), store.get(), leaf.get(), untrusted.get()))
      return ERR_CERT_INVALID;
    X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(context.get());
    // Validity dates are judged at `now`, not by the system clock. Flooring keeps times before
    // 1970 right: -0.5 becomes -1, where a bare cast would give 0.
    X509_VERIFY_PARAM_set_time(param,
                               static_cast<time_t>(std::floor(now.InSecondsFSinceUnixEpoch())));
    // Only subject alternative names can match the host; the common name is ignored.
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NEVER_CHECK_SUBJECT);
    const std::string host(hostname);
    // An IP literal is matched against the certificate's IP addresses; text that does not parse as
    // one is taken as a DNS name.
    if (X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) != 1 &&
        X509_VERIFY_PARAM_set1_host(param, host.data(), host.size()) != 1) {
      return ERR_CERT_COMMON_NAME_INVALID;
    }
    int worst = OK;
    X509_STORE_CTX_set_app_data(context.get(), &worst);
    X509_STORE_CTX_set_verify_cb(context.get(), &KeepWorstError);
    if (X509_verify_cert(context.get()) != 1 && worst == OK)
      worst = MapVerifyError(X509_STORE_CTX_get_error(context.get()));
    if (STACK_OF(X509)* chain = X509_STORE_CTX_get0_chain(context.get())) {
      std::vector<CertificateBufferRef> above;
      // Index 0 is the leaf, which goes in separately. The chain belongs to the context, so its
      // certificates are copied out as DER.
      for (int index = 1; index < sk_X509_num(chain); ++index)
        above.push_back(CertificateBuffer::Create(ToDer(sk_X509_value(chain, index))));
      if (X509CertificateRef built =
              X509Certificate::CreateFromBuffer(certificate->cert_buffer(), std::move(above))) {
        result->verified_cert = std::move(built);
      }
      // With either of these errors the top of the chain may not be a trusted root. An expired
      // certificate or a wrong host name does not stop the root from being known.
      if (sk_X509_num(chain) > 0 && use_system_roots_ && worst != ERR_CERT_AUTHORITY_INVALID &&
          worst != ERR_CERT_INVALID) {
        const std::string root = ToDer(sk_X509_value(chain, sk_X509_num(chain) - 1));
        // A root that was also added through AddTrustAnchor() does not count as known, even if the
        // platform has it too.
        result->is_issued_by_known_root = !added_anchor_ders_.contains(root);
      }
    }
    return worst == OK ? OK : worst;
  }();
  ERR_pop_to_mark();
  result->error = error;
  return error;
}

}  // namespace net
