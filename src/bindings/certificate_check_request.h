// CertificateCheckRequest: what a session's script certificate-verification procedure is asked
// about one server certificate.
//
//   CertificateCheckRequest request;
//   request.hostname = "example.com";
//   request.default_result = verdict_text;     // what happens unless the procedure says otherwise
//   request.error_code = verify_error;        // a network error code
//   request.certificate = presented;
//   request.validated_certificate = verified;                    // may be null
//   v8::Local<v8::Value> details = CertificateVerifyRequestToScript(isolate, std::move(request));
//
// The network service hands the verifier its record by value; a copy is an ordinary copy (the
// texts, and new references to both certificates) and destruction releases both texts and both
// references. The script object made from it is in certificate_converter.h.
//
// A plain value: copy and destroy it on any thread (certificates are reference-counted).
#ifndef SRC_BINDINGS_CERTIFICATE_CHECK_REQUEST_H_
#define SRC_BINDINGS_CERTIFICATE_CHECK_REQUEST_H_

#include <cstdint>
#include <string>

#include "engine/net/x509_certificate.h"

namespace brindlex {

struct CertificateCheckRequest {
  // The host the connection was made to.
  std::string hostname;
  // The verifier's own verdict, as text, which stands unless the procedure decides otherwise.
  std::string default_result;
  // The verification's network error code (0, or negative).
  int32_t error_code = 0;
  // The certificate as the server presented it, with its intermediates.
  net::X509CertificateRef certificate;
  // The chain as the verifier built it; null when it built none.
  net::X509CertificateRef validated_certificate;
  // Whether the chain ends in one of the platform's own roots rather than one added locally.
  bool is_issued_by_known_root = false;
};

}  // namespace brindlex

#endif  // SRC_BINDINGS_CERTIFICATE_CHECK_REQUEST_H_
