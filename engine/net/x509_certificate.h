// X509Certificate: one X.509 certificate as the network service hands it out, with the
// intermediate certificates that came with it.
//
//   std::vector<net::X509CertificateRef> found = net::X509Certificate::CreateListFromBytes(
//       pem_text, net::X509Certificate::kFormatSingleCertificate);
//   if (found.empty()) ...                                 // no certificate in the text
//   const net::X509CertificateRef& leaf = found.front();
//   leaf->subject().GetDisplayName();
//   net::Sha256Digest digest = leaf->CalculateFingerprint256();
//
// A certificate is its DER bytes (a CertificateBuffer, shared by reference count), the buffers of
// its intermediates in the order the peer sent them (the leaf's issuer first), and the fields
// parsed from the leaf when the certificate was made: subject and issuer names, serial number
// and validity. Only the leaf is parsed; an intermediate buffer is kept as it came and may not be
// a certificate at all (CreateFromBuffer() of it then fails).
//
// Parsing goes through OpenSSL and is strict about the envelope: the DER bytes must be exactly
// one certificate (no trailing bytes), its validity times must be readable, and every name
// attribute must convert to UTF-8; anything else makes no certificate. OpenSSL's error queue is
// left as it was found.
//
// Certificates and buffers are immutable and reference-counted (std::shared_ptr to const), so
// references are taken and dropped on any thread.
#ifndef ENGINE_NET_X509_CERTIFICATE_H_
#define ENGINE_NET_X509_CERTIFICATE_H_

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/time.h"
#include "engine/net/certificate_principal.h"

namespace net {

// The DER bytes of one certificate (or of what a peer claimed to be one).
class CertificateBuffer {
 public:
  static std::shared_ptr<const CertificateBuffer> Create(std::string_view der);

  CertificateBuffer(const CertificateBuffer&) = delete;
  CertificateBuffer& operator=(const CertificateBuffer&) = delete;
  ~CertificateBuffer();

  std::string_view der() const { return der_; }

 private:
  explicit CertificateBuffer(std::string der);

  const std::string der_;
};

using CertificateBufferRef = std::shared_ptr<const CertificateBuffer>;

class X509Certificate;
using X509CertificateRef = std::shared_ptr<const X509Certificate>;

using Sha256Digest = std::array<uint8_t, 32>;

class X509Certificate {
 public:
  // What CreateListFromBytes() looks for. Bits, to be combined.
  enum Format : int {
    // PEM blocks labelled "CERTIFICATE", each holding one DER certificate; when the text holds
    // no such block, the whole of it as one DER certificate.
    kFormatSingleCertificate = 1 << 0,
    // The certificates of a PKCS #7 signed-data bundle: PEM blocks labelled "PKCS7", or, when
    // the text holds no block, the whole of it as DER.
    kFormatPkcs7 = 1 << 1,
    kFormatAuto = kFormatSingleCertificate | kFormatPkcs7,
  };

  // A certificate of `buffer` with `intermediates`; null when `buffer` (or any reference) is null
  // or the buffer does not hold exactly one certificate that parses.
  static X509CertificateRef CreateFromBuffer(CertificateBufferRef buffer,
                                             std::vector<CertificateBufferRef> intermediates);
  // A certificate of a copy of `der`, without intermediates.
  static X509CertificateRef CreateFromBytes(std::string_view der);
  // Every certificate found in `data`, in order, in the forms `format` names; each one alone,
  // without intermediates. Blocks that are not certificates, carry PEM headers or do not parse
  // are skipped. Empty when nothing was found.
  static std::vector<X509CertificateRef> CreateListFromBytes(std::string_view data, int format);

  // The PEM text of `der` ("-----BEGIN CERTIFICATE-----", Base64 in lines of 64, the end line,
  // each line ending in a line feed); false when it cannot be encoded.
  static bool GetPemEncodedFromDer(std::string_view der, std::string* pem);
  static Sha256Digest CalculateFingerprint256(std::string_view der);

  X509Certificate(const X509Certificate&) = delete;
  X509Certificate& operator=(const X509Certificate&) = delete;
  ~X509Certificate();

  const CertificateBufferRef& cert_buffer() const { return cert_buffer_; }
  std::string_view der() const { return cert_buffer_->der(); }
  const std::vector<CertificateBufferRef>& intermediate_buffers() const {
    return intermediate_buffers_;
  }

  const CertificatePrincipal& subject() const { return subject_; }
  const CertificatePrincipal& issuer() const { return issuer_; }
  // The serial number as it is encoded: the content bytes of its DER integer, big-endian, so a
  // positive number whose top bit is set keeps its leading zero byte.
  const std::string& serial_number() const { return serial_number_; }
  base::Time valid_start() const { return valid_start_; }
  base::Time valid_expiry() const { return valid_expiry_; }

  // The PEM text of the leaf (see GetPemEncodedFromDer()).
  bool GetPemEncoded(std::string* pem) const;
  // SHA-256 of the leaf's DER bytes.
  Sha256Digest CalculateFingerprint256() const;
  // Same leaf bytes, same intermediate bytes in the same order.
  bool EqualsIncludingChain(const X509Certificate& other) const;

 private:
  struct ParsedFields;
  X509Certificate(CertificateBufferRef cert_buffer,
                  std::vector<CertificateBufferRef> intermediate_buffers,
                  ParsedFields fields);

  const CertificateBufferRef cert_buffer_;
  const std::vector<CertificateBufferRef> intermediate_buffers_;
  CertificatePrincipal subject_;
  CertificatePrincipal issuer_;
  std::string serial_number_;
  base::Time valid_start_;
  base::Time valid_expiry_;
};

}  // namespace net

#endif  // ENGINE_NET_X509_CERTIFICATE_H_
