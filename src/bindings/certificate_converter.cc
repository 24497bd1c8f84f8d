/*
 * Turns certificates, principals, authentication challenges and verification requests into plain
 * script objects, and reads certificates back from such objects. On the way out, a loop describes
 * the certificate and its intermediates, then nests them under "issuerCert". On the way in, only
 * "data" and "issuerCert" are read, by a recursion with a depth limit; names, dates and
 * fingerprint are for the script's information and have no influence on the certificate that is
 * built.
 */
#include "src/bindings/certificate_converter.h"

#include <string>
#include <utility>

#include "engine/base/string_number_conversions.h"
#include "engine/net/base64.h"
#include "src/bindings/script_dictionary.h"
#include "src/bindings/script_list_converter.h"

namespace brindlex {
namespace {

// Certificate.
constexpr std::string_view kDataKey = "data";
constexpr std::string_view kIssuerKey = "issuer";
constexpr std::string_view kIssuerNameKey = "issuerName";
constexpr std::string_view kSubjectKey = "subject";
constexpr std::string_view kSubjectNameKey = "subjectName";
constexpr std::string_view kValidStartKey = "validStart";
constexpr std::string_view kValidExpiryKey = "validExpiry";
constexpr std::string_view kFingerprintKey = "fingerprint";
constexpr std::string_view kIssuerCertKey = "issuerCert";
// Principal.
constexpr std::string_view kCommonNameKey = "commonName";
constexpr std::string_view kOrganizationsKey = "organizations";
constexpr std::string_view kLocalityKey = "locality";
constexpr std::string_view kCountryKey = "country";
// Authentication challenge.
constexpr std::string_view kIsProxyKey = "isProxy";
constexpr std::string_view kHostKey = "host";
constexpr std::string_view kPortKey = "port";
constexpr std::string_view kRealmKey = "realm";
// Verification request.
constexpr std::string_view kHostnameKey = "hostname";
constexpr std::string_view kCertificateKey = "certificate";
constexpr std::string_view kErrorCodeKey = "errorCode";

// Gives seconds since the Unix epoch, fraction included; a null time gives 0.
double TimeToSeconds(base::Time time) {
  return time.is_null() ? 0.0 : time.InSecondsFSinceUnixEpoch();
}

// Encodes the raw digest bytes, not their hex form: the 32 bytes of a SHA-256 digest make 44
// Base64 characters after the prefix.
std::string FingerprintText(const net::X509Certificate& certificate) {
  const net::Sha256Digest digest = certificate.CalculateFingerprint256();
  return std::string(kFingerprintPrefix) + net::Base64Encode(digest.data(), digest.size());
}

// One level of a chain: every key but "issuerCert".
v8::Local<v8::Object> CertificateLevelToScript(v8::Isolate* isolate,
                                               const net::X509Certificate& certificate) {
  ScriptDictionary dictionary = ScriptDictionary::CreateEmpty(isolate);
  std::string pem;
  if (!certificate.GetPemEncoded(&pem))
    pem.clear();
  // The key is set even when the encoding failed; "data" is then an empty string rather than
  // absent.
  dictionary.Set(kDataKey, pem);
  dictionary.Set(kIssuerKey, certificate.issuer());
  dictionary.Set(kIssuerNameKey, certificate.issuer().GetDisplayName());
  dictionary.Set(kSubjectKey, certificate.subject());
  dictionary.Set(kSubjectNameKey, certificate.subject().GetDisplayName());
  // Two hex digits for each byte of the serial number, so a two-byte serial gives four digits.
  dictionary.Set(kSerialNumberKey, base::HexEncode(certificate.serial_number()));
  dictionary.Set(kValidStartKey, TimeToSeconds(certificate.valid_start()));
  dictionary.Set(kValidExpiryKey, TimeToSeconds(certificate.valid_expiry()));
  dictionary.Set(kFingerprintKey, FingerprintText(certificate));
  return dictionary.GetHandle();
}

// The outermost certificate has depth 0 and each issuer one more. `out` is written only when the
// result is true.
bool CertificateFromValueAtDepth(v8::Isolate* isolate,
                                 v8::Local<v8::Value> value,
                                 int depth,
                                 net::X509CertificateRef* out) {
  ScriptDictionary dictionary(isolate);
  if (!DictionaryFromValue(isolate, value, &dictionary))
    return false;
  const std::string data_key(kDataKey);
  std::string data;
  // The result can be ignored: without a readable "data" the text stays empty, and the parse below
  // decides.
  ScriptDictionaryGet(dictionary, DictionaryKeyObject(data_key), &data);
  std::vector<net::X509CertificateRef> parsed = net::X509Certificate::CreateListFromBytes(
      data, net::X509Certificate::kFormatSingleCertificate);
  if (parsed.empty())
    return false;
  net::X509CertificateRef leaf = std::move(parsed.front());

  net::X509CertificateRef issuer;
  // Bounds the recursion, because a script object may name itself as its own "issuerCert". Issuers
  // are read from depth 0 up to kMaxIssuerCertDepth - 1; a certificate at the limit is taken
  // without looking at its issuer.
  if (depth < kMaxIssuerCertDepth) {
    const std::string issuer_key(kIssuerCertKey);
    v8::Local<v8::Value> issuer_value;
    // A failure in the nested call is not passed on: an issuer that cannot be read leaves `issuer`
    // null, and the certificate is then returned without one.
    if (ScriptDictionaryGet(dictionary, DictionaryKeyObject(issuer_key), &issuer_value))
      CertificateFromValueAtDepth(isolate, issuer_value, depth + 1, &issuer);
  }
  if (!issuer) {
    *out = std::move(leaf);
    return true;
  }
  // Only the issuer's own bytes: what it was issued by is not carried over.
  net::X509CertificateRef joined =
      net::X509Certificate::CreateFromBuffer(leaf->cert_buffer(), {issuer->cert_buffer()});
  // For A issued by B issued by C, `joined` is A with B as its one intermediate. If the join fails
  // the whole conversion fails, even though A parsed by itself.
  if (!joined)
    return false;
  *out = std::move(joined);
  return true;
}

}  // namespace

// A null certificate becomes the script's null, not an empty object.
v8::Local<v8::Value> CertificateToScript(v8::Isolate* isolate,
                                         const net::X509CertificateRef& certificate) {
  if (!certificate)
    return v8::Null(isolate);
  // The chain is built level by level rather than by recursion: its length comes from the peer.
  // Each intermediate is read as a certificate of its own; its fields do not depend on the
  // intermediates after it, which only decide whether it gets an "issuerCert" of its own.
  std::vector<v8::Local<v8::Object>> levels;
  // Level 0 is the certificate itself, so the list is never empty and both size() - 1 and front()
  // below are valid.
  levels.push_back(CertificateLevelToScript(isolate, *certificate));
  for (const net::CertificateBufferRef& buffer : certificate->intermediate_buffers()) {
    net::X509CertificateRef intermediate = net::X509Certificate::CreateFromBuffer(buffer, {});
    // An intermediate that cannot be parsed ends the chain. Skipping it would hang the next one
    // under a certificate that it did not issue.
    if (!intermediate)
      break;
    levels.push_back(CertificateLevelToScript(isolate, *intermediate));
  }
  // Innermost first, as a recursive build would finish them.
  for (size_t level = levels.size() - 1; level > 0; --level) {
    // With three levels, 2 is stored in 1 and then 1 in 0. The loop stops before level 0, which
    // has nothing above it to be stored in.
    ScriptDictionary(isolate, levels[level - 1]).Set(kIssuerCertKey, levels[level].As<v8::Value>());
  }
  return levels.front();
}

bool CertificateFromValue(v8::Isolate* isolate,
                          v8::Local<v8::Value> value,
                          net::X509CertificateRef* out) {
  return CertificateFromValueAtDepth(isolate, value, 0, out);
}

v8::Local<v8::Value> PrincipalToScript(v8::Isolate* isolate,
                                       const net::CertificatePrincipal& principal) {
  ScriptDictionary dictionary = ScriptDictionary::CreateEmpty(isolate);
  dictionary.Set(kCommonNameKey, principal.common_name);
  dictionary.Set(kOrganizationsKey, principal.organization_names);
  dictionary.Set(kOrganizationUnitsKey, principal.organization_unit_names);
  dictionary.Set(kLocalityKey, principal.locality_name);
  dictionary.Set(kStateKey, principal.state_or_province_name);
  dictionary.Set(kCountryKey, principal.country_name);
  return dictionary.GetHandle();
}

v8::Local<v8::Value> AuthInfoToScript(v8::Isolate* isolate,
                                      const net::AuthChallengeInfo& challenge) {
  ScriptDictionary dictionary = ScriptDictionary::CreateEmpty(isolate);
  dictionary.Set(kIsProxyKey, challenge.is_proxy);
  dictionary.Set(kAuthSchemeKey, challenge.scheme);
  dictionary.Set(kHostKey, challenge.challenger_host);
  // Widened to a signed 32-bit number, which holds any port up to 65535.
  dictionary.Set(kPortKey, static_cast<int32_t>(challenge.challenger_port));
  dictionary.Set(kRealmKey, challenge.realm);
  return dictionary.GetHandle();
}

v8::Local<v8::Value> CertificateVerifyRequestToScript(v8::Isolate* isolate,
                                                      CertificateCheckRequest request) {
  ScriptDictionary dictionary = ScriptDictionary::CreateEmpty(isolate);
  dictionary.Set(kHostnameKey, request.hostname);
  dictionary.Set(kCertificateKey, request.certificate);
  dictionary.Set(kValidatedCertificateKey, request.validated_certificate);
  dictionary.Set(kKnownRootKey, request.is_issued_by_known_root);
  dictionary.Set(kVerificationResultKey, request.default_result);
  // The numeric code goes alongside the textual verdict, so a script can tell errors apart without
  // parsing text.
  dictionary.Set(kErrorCodeKey, request.error_code);
  return dictionary.GetHandle();
}

v8::Local<v8::Value> CertificateListToScriptArray(
    v8::Isolate* isolate,
    const std::vector<net::X509CertificateRef>& certificates) {
  // CertificateToScript converts the elements, so each carries its own "issuerCert" chain.
  return ScriptArrayFromList(isolate, certificates, &CertificateToScript);
}

}  // namespace brindlex
