// Feeds arbitrary bytes to the parsers of outside input in this folder: the certificate-list
// reader (PEM blocks or raw DER, as scripts and peers hand them over) and the authentication
// challenge reader (a header value from a server). Besides crashes and out-of-bounds reads it
// checks one promise per certificate found: its PEM text reads back to the same DER bytes.
//
// The seeds in fuzz/net were made once with the openssl command-line tool (keys thrown away):
//   openssl req -x509 -newkey ed25519 -nodes -keyout /dev/null -days 1 -out single.pem
//     -subj "/C=NZ/ST=Otago/L=Dunedin/O=Seed Org/OU=Seed Unit/CN=seed.example"   (one line)
//   openssl x509 -in single.pem -outform DER -out single.der
// two_blocks.pem is single.pem followed by a second such certificate ("/CN=Seed Root/O=Seed
// Org"), truncated.pem the first 300 bytes of single.pem, with_headers.pem the second
// certificate with an encryption header line; the challenge_*.txt files are header values typed
// by hand.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/logging.h"
#include "engine/net/auth_challenge_info.h"
#include "engine/net/x509_certificate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (const net::X509CertificateRef& certificate : net::X509Certificate::CreateListFromBytes(
           input, net::X509Certificate::kFormatSingleCertificate)) {
    std::string pem;
    CHECK(certificate->GetPemEncoded(&pem));
    std::vector<net::X509CertificateRef> again = net::X509Certificate::CreateListFromBytes(
        pem, net::X509Certificate::kFormatSingleCertificate);
    CHECK(again.size() == 1 && again[0]->der() == certificate->der());
    certificate->CalculateFingerprint256();
    certificate->subject().GetDisplayName();
  }
  net::ParseAuthChallenge(false, "fuzz.example", 443, input);
  return 0;
}
