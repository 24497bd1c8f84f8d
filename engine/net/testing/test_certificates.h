// Certificates made at test time with OpenSSL, so that tests need no certificate files.
//
//   std::vector<std::string> chain = net::testing::MakeCertificateChain(
//       {{.common_name = "leaf.example"}, {.common_name = "Example Root"}});
//   // chain[0]: the leaf, issued by chain[1], which signed itself.
//   net::X509CertificateRef leaf = net::X509Certificate::CreateFromBytes(chain[0]);
//
// Every certificate gets a fresh Ed25519 key (quick to make). Failures inside OpenSSL are test
// bugs and end the process through CHECK. Any thread.
#ifndef ENGINE_NET_TESTING_TEST_CERTIFICATES_H_
#define ENGINE_NET_TESTING_TEST_CERTIFICATES_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace net::testing {

struct TestCertificateOptions {
  std::string common_name;
  std::vector<std::string> organizations;
  std::vector<std::string> organization_units;
  std::string locality;
  std::string state;
  // Two letters, as the name attribute requires.
  std::string country;
  // The big-endian magnitude of a positive serial number.
  std::vector<uint8_t> serial = {0x01};
  // Validity, in whole seconds since 1970-01-01 00:00 UTC.
  int64_t not_before = 0;
  int64_t not_after = 4102444800;  // 2100-01-01.
  // The subject's DNS names (the subject-alternative-name extension; none when empty).
  std::vector<std::string> dns_names;
  // A certificate authority (basic constraints CA:TRUE).
  bool is_ca = false;
};

// A certificate authority that issues any number of certificates with one key.
//
//   TestCertificateAuthority root({.common_name = "Test Root"});
//   std::string leaf = root.Issue({.common_name = "site", .dns_names = {"site.example"}});
class TestCertificateAuthority {
 public:
  // Self-signed; `options.is_ca` is set whatever it says.
  explicit TestCertificateAuthority(TestCertificateOptions options);
  TestCertificateAuthority(const TestCertificateAuthority&) = delete;
  TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;
  ~TestCertificateAuthority();

  // The authority's own DER certificate.
  const std::string& der() const { return der_; }
  // A DER certificate for `options`, with a fresh key, signed by this authority.
  std::string Issue(const TestCertificateOptions& options) const;
  // The same, with the new key's private half (PKCS#8 DER) in `private_key_der`, for a server
  // that shows the certificate.
  std::string Issue(const TestCertificateOptions& options, std::string* private_key_der) const;
  // An intermediate authority signed by this one.
  std::unique_ptr<TestCertificateAuthority> IssueAuthority(TestCertificateOptions options) const;

 private:
  struct Key;
  TestCertificateAuthority(TestCertificateOptions options, const TestCertificateAuthority* issuer);

  const TestCertificateOptions options_;
  std::unique_ptr<Key> key_;
  std::string der_;
};

// DER certificates for `chain_options`, in their order: each one issued by the next (its name and
// key), the last one by itself.
std::vector<std::string> MakeCertificateChain(
    const std::vector<TestCertificateOptions>& chain_options);

// One self-signed DER certificate.
std::string MakeCertificate(const TestCertificateOptions& options);

// The PEM text of a DER certificate.
std::string DerToPem(std::string_view der);

}  // namespace net::testing

#endif  // ENGINE_NET_TESTING_TEST_CERTIFICATES_H_
