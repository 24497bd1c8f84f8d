// Certificates, their principals, authentication challenges and certificate-verification
// requests as plain script objects.
//
//   v8::Local<v8::Value> object = CertificateToScript(isolate, certificate);
//   net::X509CertificateRef picked;
//   if (!CertificateFromValue(isolate, value, &picked))
//     return args->ThrowTypeError(...);        // not a certificate object
//   details.Set("certificate", certificate);    // ScriptDictionary takes certificates directly
//
// Every object is a new plain object of the current context whose keys are set in the order
// below, with ordinary assignments (a failed store is ignored; the conversions to script have no
// failure result). docs/api/certificates.md is the user's reference of the same shapes.
//
// Certificate: "data" (PEM text of the DER bytes; "" when it cannot be encoded), "issuer"
// (principal), "issuerName" (the issuer's display name), "subject", "subjectName",
// kSerialNumberKey (upper-case hexadecimal of the serial's encoded bytes), "validStart" and
// "validExpiry" (seconds since 1970-01-01 00:00 UTC as numbers; 0 for no time), "fingerprint"
// ("sha256/" and the Base64 of the SHA-256 of the DER bytes), and, when the certificate carries
// intermediates, "issuerCert": the first intermediate's certificate object, whose own
// "issuerCert" is the next intermediate, and so on, so a chain nests one level per intermediate.
// Descending stops at the first intermediate that is not a certificate: the object above it has
// no "issuerCert". A null reference is the script null.
//
// Certificate from script: an object whose "data" string holds a certificate in PEM (the first
// "CERTIFICATE" block when there are several) or as raw DER. Its "issuerCert", read the same way,
// becomes the one intermediate of the result; the issuer's own "issuerCert" is read (getters run)
// but not kept, and an unusable "issuerCert" is ignored. "issuerCert" is followed at most
// kMaxIssuerCertDepth levels below the leaf, so that an object whose chain leads back to itself
// is read to an end; deeper levels could not change the result. False, with the destination
// untouched, for a value that is not an object or whose "data" holds no certificate. Reads of
// "data" and "issuerCert" do not test for presence first: an absent one reads as undefined.
//
// Principal: "commonName", "organizations" (array), kOrganizationUnitsKey (array), "locality",
// kStateKey, "country".
//
// Authentication challenge: "isProxy", kAuthSchemeKey, "host", "port" (a number), "realm".
//
// Certificate-verification request: "hostname", "certificate", kValidatedCertificateKey,
// kKnownRootKey, kVerificationResultKey, "errorCode".
//
// Threading: on the isolate's thread, in a handle scope with a context entered. Certificates are
// only referenced here, never changed.
#ifndef SRC_BINDINGS_CERTIFICATE_CONVERTER_H_
#define SRC_BINDINGS_CERTIFICATE_CONVERTER_H_

#include <v8.h>

#include <string_view>
#include <vector>

#include "engine/net/auth_challenge_info.h"
#include "engine/net/certificate_principal.h"
#include "engine/net/x509_certificate.h"
#include "engine/v8/converter.h"
#include "src/bindings/certificate_check_request.h"

namespace brindlex {

// The keys whose texts are this system's own choice.
inline constexpr std::string_view kSerialNumberKey = "serialNumber";
inline constexpr std::string_view kOrganizationUnitsKey = "organizationUnits";
inline constexpr std::string_view kStateKey = "state";
inline constexpr std::string_view kAuthSchemeKey = "scheme";
inline constexpr std::string_view kValidatedCertificateKey = "validatedCertificate";
inline constexpr std::string_view kKnownRootKey = "isIssuedByKnownRoot";
inline constexpr std::string_view kVerificationResultKey = "verificationResult";
static_assert(kSerialNumberKey.size() == 12);
static_assert(kOrganizationUnitsKey.size() == 17 && kOrganizationUnitsKey.ends_with('s'));
static_assert(kStateKey.size() == 5);
static_assert(kAuthSchemeKey.size() == 6);
static_assert(kValidatedCertificateKey.size() == 20 && kValidatedCertificateKey.ends_with("cate"));
static_assert(kKnownRootKey.size() == 19 && kKnownRootKey.ends_with("Root"));
static_assert(kVerificationResultKey.size() == 18 && kVerificationResultKey.ends_with("lt"));

// What "fingerprint" starts with.
inline constexpr std::string_view kFingerprintPrefix = "sha256/";

// How many "issuerCert" levels below the leaf CertificateFromValue() reads.
inline constexpr int kMaxIssuerCertDepth = 16;

v8::Local<v8::Value> CertificateToScript(v8::Isolate* isolate,
                                         const net::X509CertificateRef& certificate);

bool CertificateFromValue(v8::Isolate* isolate,
                          v8::Local<v8::Value> value,
                          net::X509CertificateRef* out);

v8::Local<v8::Value> PrincipalToScript(v8::Isolate* isolate,
                                       const net::CertificatePrincipal& principal);

v8::Local<v8::Value> AuthInfoToScript(v8::Isolate* isolate,
                                      const net::AuthChallengeInfo& challenge);

// Takes the request over; it is destroyed (its references released) once the object is built.
v8::Local<v8::Value> CertificateVerifyRequestToScript(v8::Isolate* isolate,
                                                      CertificateCheckRequest request);

// An array of certificate objects in the list's order; an empty handle when an element cannot
// be made into a value (see ScriptArrayFromList).
v8::Local<v8::Value> CertificateListToScriptArray(
    v8::Isolate* isolate,
    const std::vector<net::X509CertificateRef>& certificates);

}  // namespace brindlex

// So that ScriptDictionary gets and sets, bound native methods and the argument cursor take these
// records like any other value.
template <>
struct v8_helpers::Converter<net::X509CertificateRef> {
  static constexpr std::string_view kExpected = "a certificate object";
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, const net::X509CertificateRef& value) {
    return brindlex::CertificateToScript(isolate, value);
  }
  static bool FromV8(v8::Isolate* isolate,
                     v8::Local<v8::Value> value,
                     net::X509CertificateRef* out) {
    return brindlex::CertificateFromValue(isolate, value, out);
  }
};

template <>
struct v8_helpers::Converter<net::CertificatePrincipal> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, const net::CertificatePrincipal& value) {
    return brindlex::PrincipalToScript(isolate, value);
  }
};

template <>
struct v8_helpers::Converter<net::AuthChallengeInfo> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, const net::AuthChallengeInfo& value) {
    return brindlex::AuthInfoToScript(isolate, value);
  }
};

template <>
struct v8_helpers::Converter<brindlex::CertificateCheckRequest> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate,
                                   const brindlex::CertificateCheckRequest& value) {
    return brindlex::CertificateVerifyRequestToScript(isolate, value);
  }
};

#endif  // SRC_BINDINGS_CERTIFICATE_CONVERTER_H_
