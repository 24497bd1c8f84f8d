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
