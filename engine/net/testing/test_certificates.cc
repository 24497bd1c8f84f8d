/*
 * Builds X.509 certificates in memory with OpenSSL and returns them as DER strings. Chains, single
 * certificates and authorities all end in MakeSigned, which fills one certificate from its options
 * and signs it with the issuer's key. The issuer's name is rebuilt from the issuer's options by
 * MakeName, so it equals the issuer's own subject, which is how verifiers link a chain. An
 * authority keeps its options and key, so that later calls can sign with them.
 */
#include "engine/net/testing/test_certificates.h"

#include <openssl/asn1.h>
#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <utility>

#include "engine/base/logging.h"
#include "engine/net/x509_certificate.h"

namespace net::testing {
namespace {

struct KeyDeleter {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct X509Deleter {
  void operator()(X509* certificate) const { X509_free(certificate); }
};
struct NameDeleter {
  void operator()(X509_NAME* name) const { X509_NAME_free(name); }
};
struct BignumDeleter {
  void operator()(BIGNUM* number) const { BN_free(number); }
};
struct IntegerDeleter {
  void operator()(ASN1_INTEGER* number) const { ASN1_INTEGER_free(number); }
};
struct TimeDeleter {
  void operator()(ASN1_TIME* time) const { ASN1_TIME_free(time); }
};

using ScopedKey = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using ScopedName = std::unique_ptr<X509_NAME, NameDeleter>;

ScopedKey MakeKey() {
  ScopedKey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
  CHECK(key) << "cannot make a test key ";
  return key;
}

void AddEntry(X509_NAME* name, int nid, const std::string& text) {
  // OpenSSL enforces a minimum length for these attributes (two letters for a country), so an
  // unset option is left out rather than added empty.
  if (text.empty())
    return;
  // The -1 and 0 append the text as a name component of its own, so the order of calls is the
  // order in the encoded name.
  CHECK(X509_NAME_add_entry_by_NID(name, nid, MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(text.data()),
                                   static_cast<int>(text.size()), -1, 0))
      << "cannot add the name attribute " << text << " ";
}

// Used for subjects and issuers alike: the same options give the same attributes in the same
// order, and the two names must match for a chain to link.
ScopedName MakeName(const TestCertificateOptions& options) {
  ScopedName name(X509_NAME_new());
  CHECK(name);
  AddEntry(name.get(), NID_countryName, options.country);
  AddEntry(name.get(), NID_stateOrProvinceName, options.state);
  AddEntry(name.get(), NID_localityName, options.locality);
  for (const std::string& organization : options.organizations)
    AddEntry(name.get(), NID_organizationName, organization);
  for (const std::string& unit : options.organization_units)
    AddEntry(name.get(), NID_organizationalUnitName, unit);
  AddEntry(name.get(), NID_commonName, options.common_name);
  return name;
}

void SetTime(int64_t seconds, int (*set)(X509*, const ASN1_TIME*), X509* certificate) {
  // ASN1_TIME_set picks the encoding by year: UTCTime through 2049, GeneralizedTime after it, so
  // the default not_after in 2100 becomes a GeneralizedTime. The set1 setters copy the value, and
  // `time` still frees its own.
  std::unique_ptr<ASN1_TIME, TimeDeleter> time(
      ASN1_TIME_set(nullptr, static_cast<time_t>(seconds)));
  CHECK(time && set(certificate, time.get())) << "cannot set a validity time ";
}

void AddExtension(X509* certificate, int nid, const std::string& value) {
  // `value` is in OpenSSL's configuration syntax, where a leading "critical," marks the extension
  // critical.
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, nullptr, nid, value.c_str());
  CHECK(extension) << "cannot make the extension " << value << " ";
  CHECK(X509_add_ext(certificate, extension, -1));
  // X509_add_ext stored a copy, so this one is still ours to free.
  X509_EXTENSION_free(extension);
}

void AddExtensions(const TestCertificateOptions& options, X509* certificate) {
  if (options.is_ca)
    AddExtension(certificate, NID_basic_constraints, "critical,CA:TRUE");
  std::string names;
  // Joins the names into one value: "a.example" and "b.example" give
  // "DNS:a.example,DNS:b.example".
  for (const std::string& dns_name : options.dns_names)
    names += (names.empty() ? "DNS:" : ",DNS:") + dns_name;
  if (!names.empty())
    AddExtension(certificate, NID_subject_alt_name, names);
}

// Makes the certificate for `key` and signs it with `issuer_key`; passing the subject's own name
// and key makes it self-signed. The name and both keys stay the caller's.
std::string MakeSigned(const TestCertificateOptions& options,
                       EVP_PKEY* key,
                       const X509_NAME* issuer_name,
                       EVP_PKEY* issuer_key) {
  std::unique_ptr<X509, X509Deleter> certificate(X509_new());
  CHECK(certificate);
  CHECK(X509_set_version(certificate.get(), X509_VERSION_3));
  // Reads the serial as big-endian bytes: {0x01, 0x00} becomes 256.
  std::unique_ptr<BIGNUM, BignumDeleter> serial_number(
      BN_bin2bn(options.serial.data(), static_cast<int>(options.serial.size()), nullptr));
  CHECK(serial_number);
  std::unique_ptr<ASN1_INTEGER, IntegerDeleter> serial(
      BN_to_ASN1_INTEGER(serial_number.get(), nullptr));
  CHECK(serial && X509_set_serialNumber(certificate.get(), serial.get()));
  ScopedName subject = MakeName(options);
  CHECK(X509_set_subject_name(certificate.get(), subject.get()));
  CHECK(X509_set_issuer_name(certificate.get(), issuer_name));
  SetTime(options.not_before, &X509_set1_notBefore, certificate.get());
  SetTime(options.not_after, &X509_set1_notAfter, certificate.get());
  CHECK(X509_set_pubkey(certificate.get(), key));
  // Must come before X509_sign, whose signature covers the extensions and every field set above.
  AddExtensions(options, certificate.get());
  // Ed25519 signs the message itself: no separate digest.
  CHECK(X509_sign(certificate.get(), issuer_key, nullptr) > 0) << "cannot sign a test certificate ";
  // A null pointer makes i2d_X509 allocate the buffer, which is freed once its bytes are copied.
  unsigned char* der = nullptr;
  const int length = i2d_X509(certificate.get(), &der);
  CHECK(length > 0 && der);
  std::string bytes(reinterpret_cast<const char*>(der), static_cast<size_t>(length));
  OPENSSL_free(der);
  return bytes;
}

}  // namespace

std::vector<std::string> MakeCertificateChain(
    const std::vector<TestCertificateOptions>& chain_options) {
  std::vector<ScopedKey> keys;
  std::vector<ScopedName> names;
  // All keys and names are made first, because each certificate but the last needs those of the
  // one after it.
  for (const TestCertificateOptions& options : chain_options) {
    keys.push_back(MakeKey());
    names.push_back(MakeName(options));
  }
  std::vector<std::string> chain;
  for (size_t index = 0; index < chain_options.size(); ++index) {
    // The last entry is its own issuer: with three entries the issuers are 1, 2 and 2.
    const size_t issuer = index + 1 < chain_options.size() ? index + 1 : index;
    chain.push_back(MakeSigned(chain_options[index], keys[index].get(), names[issuer].get(),
                               keys[issuer].get()));
  }
  return chain;
}

std::string MakeCertificate(const TestCertificateOptions& options) {
  return MakeCertificateChain({options}).front();
}

struct TestCertificateAuthority::Key {
  ScopedKey key = MakeKey();
};

TestCertificateAuthority::TestCertificateAuthority(TestCertificateOptions options)
    : TestCertificateAuthority(std::move(options), nullptr) {}

TestCertificateAuthority::TestCertificateAuthority(TestCertificateOptions options,
                                                   const TestCertificateAuthority* issuer)
    : options_([&] {
        // Set before the copy into options_, which is const, so the certificate gets its CA
        // extension.
        options.is_ca = true;
        return options;
      }()),
      key_(std::make_unique<Key>()) {
  // Without an issuer the authority signs itself. `issuer` is read only during construction and
  // not kept, so the new authority may outlive it.
  const TestCertificateOptions& signer = issuer ? issuer->options_ : options_;
  ScopedName issuer_name = MakeName(signer);
  der_ = MakeSigned(options_, key_->key.get(), issuer_name.get(),
                    issuer ? issuer->key_->key.get() : key_->key.get());
}

// Defined here, where Key is complete, as the unique_ptr to it requires.
TestCertificateAuthority::~TestCertificateAuthority() = default;

std::string TestCertificateAuthority::Issue(const TestCertificateOptions& options) const {
  std::string unused_key;
  return Issue(options, &unused_key);
}

std::string TestCertificateAuthority::Issue(const TestCertificateOptions& options,
                                            std::string* private_key_der) const {
  // The key lives only for this call; the caller's DER copy is all that remains of it.
  ScopedKey key = MakeKey();
  unsigned char* key_bytes = nullptr;
  const int key_length = i2d_PrivateKey(key.get(), &key_bytes);
  CHECK(key_length > 0) << "cannot encode a test key ";
  private_key_der->assign(reinterpret_cast<const char*>(key_bytes),
                          static_cast<size_t>(key_length));
  OPENSSL_free(key_bytes);
  // The authority's options give the same name as the subject in der(), so the result chains to
  // that certificate.
  ScopedName issuer_name = MakeName(options_);
  return MakeSigned(options, key.get(), issuer_name.get(), key_->key.get());
}

std::unique_ptr<TestCertificateAuthority> TestCertificateAuthority::IssueAuthority(
    TestCertificateOptions options) const {
  // Uses new because the constructor is private and make_unique could not call it.
  return std::unique_ptr<TestCertificateAuthority>(
      new TestCertificateAuthority(std::move(options), this));
}

std::string DerToPem(std::string_view der) {
  std::string pem;
  CHECK(X509Certificate::GetPemEncodedFromDer(der, &pem));
  return pem;
}

}  // namespace net::testing
