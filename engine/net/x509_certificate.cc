/*
 * Turns certificate bytes, as DER, PEM text or PKCS #7 bundles, into X509Certificate objects, and
 * writes them back as PEM or hashes them. Every way in ends at CreateFromBuffer, which parses the
 * DER with OpenSSL, copies out the names, serial and validity dates, and frees the OpenSSL object;
 * the certificate keeps those fields and the original bytes. A certificate therefore exists only
 * if all its fields could be read, and failure is a null reference or a skipped entry. Comparison,
 * PEM output and fingerprints work on the stored bytes, not on the parsed fields.
 */
#include "engine/net/x509_certificate.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <climits>
#include <cstring>
#include <optional>
#include <utility>

#include "engine/base/logging.h"

namespace net {
namespace {

// Labels are compared whole, so a PEM block with any other label is passed over. The certificate
// label is also the one GetPemEncodedFromDer writes.
constexpr char kPemCertificateLabel[] = "CERTIFICATE";
constexpr char kPemPkcs7Label[] = "PKCS7";

// Parsing failures of outside input are expected; they must not stay in the thread's OpenSSL
// error queue, where the next OpenSSL user would read them as its own.
class ScopedOpenSslErrorMark {
 public:
  // Only errors added after the mark are dropped, so entries queued earlier by other code survive.
  // Marks nest, which CreateListFromBytes relies on: it holds one while each CreateFromBuffer sets
  // and pops its own.
  ScopedOpenSslErrorMark() { ERR_set_mark(); }
  ScopedOpenSslErrorMark(const ScopedOpenSslErrorMark&) = delete;
  ScopedOpenSslErrorMark& operator=(const ScopedOpenSslErrorMark&) = delete;
  ~ScopedOpenSslErrorMark() { ERR_pop_to_mark(); }
};

struct X509Deleter {
  void operator()(X509* certificate) const { X509_free(certificate); }
};
struct BioDeleter {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
struct Asn1TimeDeleter {
  void operator()(ASN1_TIME* time) const { ASN1_TIME_free(time); }
};
// For buffers that OpenSSL allocates and hands to the caller; they must go back through its own
// allocator, not delete or free.
struct OpenSslDeleter {
  void operator()(void* memory) const { OPENSSL_free(memory); }
};

using ScopedX509 = std::unique_ptr<X509, X509Deleter>;
using ScopedBio = std::unique_ptr<BIO, BioDeleter>;

// Exactly one DER certificate: d2i would otherwise accept a valid prefix and ignore the rest.
ScopedX509 ParseDer(std::string_view der) {
  // d2i_X509 takes its length as a long, so a larger size would not survive the cast below.
  if (der.empty() || der.size() > static_cast<size_t>(LONG_MAX))
    return nullptr;
  const auto* cursor = reinterpret_cast<const unsigned char*>(der.data());
  const unsigned char* const end = cursor + der.size();
  ScopedX509 certificate(d2i_X509(nullptr, &cursor, static_cast<long>(der.size())));
  // d2i_X509 moves the cursor past what it consumed. An 800-byte certificate followed by one stray
  // byte leaves it at 800 with the end at 801, and the input is refused.
  if (!certificate || cursor != end)
    return nullptr;
  return certificate;
}

// Converts whichever ASN.1 string type the value has. An empty value gives an empty string, while
// nullopt means the conversion failed, so callers can tell the two apart. The length comes from
// OpenSSL and not from a terminator, so embedded NUL bytes are kept.
std::optional<std::string> Asn1StringToUtf8(const ASN1_STRING* value) {
  unsigned char* utf8 = nullptr;
  const int length = ASN1_STRING_to_UTF8(&utf8, value);
  std::unique_ptr<unsigned char, OpenSslDeleter> owned(utf8);
  if (length < 0)
    return std::nullopt;
  if (length == 0)
    return std::string();
  return std::string(reinterpret_cast<const char*>(utf8), static_cast<size_t>(length));
}

// Reads a subject or issuer name entry by entry. An entry that cannot be converted fails the whole
// name, even one of a kind that is not kept, because conversion comes before the switch. A name
// without entries succeeds and leaves the principal empty. On failure the principal may be partly
// filled; CreateFromBuffer discards it then.
bool ParsePrincipal(const X509_NAME* name, CertificatePrincipal* principal) {
  if (!name)
    return false;
  const int count = X509_NAME_entry_count(name);
  for (int index = 0; index < count; ++index) {
    const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, index);
    std::optional<std::string> text = Asn1StringToUtf8(X509_NAME_ENTRY_get_data(entry));
    if (!text)
      return false;
    // For attributes with a single field, the first non-empty value wins: common names "a" and
    // then "b" give "a", but an empty one followed by "b" gives "b".
    auto keep_first = [&text](std::string* field) {
      if (field->empty())
        *field = std::move(*text);
    };
    switch (OBJ_obj2nid(X509_NAME_ENTRY_get_object(entry))) {
      case NID_commonName:
        keep_first(&principal->common_name);
        break;
      case NID_localityName:
        keep_first(&principal->locality_name);
        break;
      case NID_stateOrProvinceName:
        keep_first(&principal->state_or_province_name);
        break;
      case NID_countryName:
        keep_first(&principal->country_name);
        break;
      case NID_organizationName:
        // Organizations and units may repeat, so all are kept, in the order of the name.
        principal->organization_names.push_back(std::move(*text));
        break;
      case NID_organizationalUnitName:
        principal->organization_unit_names.push_back(std::move(*text));
        break;
      default:
        break;
    }
  }
  return true;
}

// The content bytes of the serial's DER integer: the whole encoding minus its tag and length.
bool ParseSerialNumber(const ASN1_INTEGER* serial, std::string* out) {
  if (!serial)
    return false;
  unsigned char* encoded = nullptr;
  // Encoding the integer and then stripping the header keeps the sign byte of the DER form: serial
  // 128 encodes as 02 02 00 80, and out receives 00 80.
  const int encoded_length = i2d_ASN1_INTEGER(serial, &encoded);
  std::unique_ptr<unsigned char, OpenSslDeleter> owned(encoded);
  if (encoded_length <= 0)
    return false;
  // A second pointer, because ASN1_get_object advances it past the tag and length, while encoded
  // must stay at the start for the bounds check.
  const unsigned char* content = encoded;
  long content_length = 0;
  int tag = 0;
  int tag_class = 0;
  const int flags = ASN1_get_object(&content, &content_length, &tag, &tag_class, encoded_length);
  // The 0x80 bit is how ASN1_get_object reports a header it could not read.
  if ((flags & 0x80) || content_length < 0 || content + content_length > encoded + encoded_length)
    return false;
  out->assign(reinterpret_cast<const char*>(content), static_cast<size_t>(content_length));
  return true;
}

// Whole seconds from the epoch, in integer arithmetic: far dates (9999-12-31 is a common "never
// expires") would lose microseconds through a double.
bool ParseTime(const ASN1_TIME* time, base::Time* out) {
  // Rejects a malformed time before any arithmetic is done on it.
  if (!time || !ASN1_TIME_check(time))
    return false;
  std::unique_ptr<ASN1_TIME, Asn1TimeDeleter> epoch(ASN1_TIME_set(nullptr, 0));
  int days = 0;
  int seconds = 0;
  // ASN1_TIME_diff takes a null time to mean now, so a failed epoch allocation must stop here. The
  // result is split into days and seconds of the same sign: 1970-01-02 00:00:01 gives 1 and 1,
  // thus 86401, and one second before the epoch gives 0 and -1. The product needs 64 bits, since
  // 9999-12-31 lies 2932896 days out, over 253 billion seconds.
  if (!epoch || !ASN1_TIME_diff(&days, &seconds, epoch.get(), time))
    return false;
  *out = base::Time::UnixEpoch() +
         base::TimeDelta::FromSeconds(static_cast<int64_t>(days) * 86400 + seconds);
  return true;
}

struct Pkcs7Deleter {
  void operator()(PKCS7* bundle) const { PKCS7_free(bundle); }
};

// The certificates of the PKCS #7 signed-data bundle `der`, appended in their order; nothing when
// it is not one. The bundle must be the whole of `der`.
void AppendPkcs7Certificates(std::string_view der, std::vector<X509CertificateRef>* out) {
  if (der.empty() || der.size() > static_cast<size_t>(LONG_MAX))
    return;
  const unsigned char* cursor = reinterpret_cast<const unsigned char*>(der.data());
  std::unique_ptr<PKCS7, Pkcs7Deleter> bundle(
      d2i_PKCS7(nullptr, &cursor, static_cast<long>(der.size())));
  // The order matters: d is a union, and its sign member may be read only once the type is known
  // to be signed data.
  if (!bundle || cursor != reinterpret_cast<const unsigned char*>(der.data()) + der.size() ||
      !PKCS7_type_is_signed(bundle.get()) || !bundle->d.sign) {
    return;
  }
  // Borrowed from the bundle, as are its elements, so nothing here is freed separately. The set
  // may be absent, which the loop condition treats as empty.
  STACK_OF(X509)* certificates = bundle->d.sign->cert;
  for (int i = 0; certificates && i < sk_X509_num(certificates); ++i) {
    unsigned char* encoded = nullptr;
    // Each member is encoded back to DER so that it passes through the same parsing as a
    // certificate that arrived alone. One that cannot be encoded or parsed is skipped and the
    // others are kept.
    const int length = i2d_X509(sk_X509_value(certificates, i), &encoded);
    std::unique_ptr<unsigned char, OpenSslDeleter> owned(encoded);
    if (length <= 0)
      continue;
    if (X509CertificateRef certificate = X509Certificate::CreateFromBytes(
            std::string_view(reinterpret_cast<const char*>(encoded), static_cast<size_t>(length))))
      out->push_back(std::move(certificate));
  }
}

}  // namespace

// CertificateBuffer ------------------------------------------------------------------------------

CertificateBuffer::CertificateBuffer(std::string der) : der_(std::move(der)) {}
CertificateBuffer::~CertificateBuffer() = default;

// Copies the bytes, so the caller's memory may go away afterwards. Nothing is parsed here; a
// buffer may hold bytes that are no certificate.
std::shared_ptr<const CertificateBuffer> CertificateBuffer::Create(std::string_view der) {
  return std::shared_ptr<const CertificateBuffer>(new CertificateBuffer(std::string(der)));
}

// X509Certificate --------------------------------------------------------------------------------

struct X509Certificate::ParsedFields {
  // Collected before the certificate object is made, so a parse that fails halfway leaves no
  // half-filled certificate behind.
  CertificatePrincipal subject;
  CertificatePrincipal issuer;
  std::string serial_number;
  base::Time valid_start;
  base::Time valid_expiry;
};

// Checks nothing itself: CreateFromBuffer has already refused null buffers and parsed the fields,
// and EqualsIncludingChain dereferences the intermediates relying on that.
X509Certificate::X509Certificate(CertificateBufferRef cert_buffer,
                                 std::vector<CertificateBufferRef> intermediate_buffers,
                                 ParsedFields fields)
    : cert_buffer_(std::move(cert_buffer)),
      intermediate_buffers_(std::move(intermediate_buffers)),
      subject_(std::move(fields.subject)),
      issuer_(std::move(fields.issuer)),
      serial_number_(std::move(fields.serial_number)),
      valid_start_(fields.valid_start),
      valid_expiry_(fields.valid_expiry) {}

X509Certificate::~X509Certificate() = default;

// Null when the buffer or any intermediate is null, or when the leaf does not parse completely.
// Intermediates are checked for null only, so they may hold bytes that are not a valid
// certificate.
X509CertificateRef X509Certificate::CreateFromBuffer(
    CertificateBufferRef buffer,
    std::vector<CertificateBufferRef> intermediates) {
  if (!buffer)
    return nullptr;
  for (const CertificateBufferRef& intermediate : intermediates) {
    if (!intermediate)
      return nullptr;
  }
  ScopedOpenSslErrorMark error_mark;
  ScopedX509 parsed = ParseDer(buffer->der());
  if (!parsed)
    return nullptr;
  ParsedFields fields;
  // The first field that fails ends the chain of tests. The name, serial and time pointers belong
  // to parsed, which lives until the return, and the helpers copy what they need.
  if (!ParsePrincipal(X509_get_subject_name(parsed.get()), &fields.subject) ||
      !ParsePrincipal(X509_get_issuer_name(parsed.get()), &fields.issuer) ||
      !ParseSerialNumber(X509_get0_serialNumber(parsed.get()), &fields.serial_number) ||
      !ParseTime(X509_get0_notBefore(parsed.get()), &fields.valid_start) ||
      !ParseTime(X509_get0_notAfter(parsed.get()), &fields.valid_expiry)) {
    return nullptr;
  }
  return X509CertificateRef(
      new X509Certificate(std::move(buffer), std::move(intermediates), std::move(fields)));
}

X509CertificateRef X509Certificate::CreateFromBytes(std::string_view der) {
  return CreateFromBuffer(CertificateBuffer::Create(der), {});
}

// Tries PEM first, then the whole input as one DER certificate, then as a DER PKCS #7 bundle, each
// only when the format allows it and nothing was found before. An empty list is the only sign of
// failure; a bad block among good ones is dropped silently.
std::vector<X509CertificateRef> X509Certificate::CreateListFromBytes(std::string_view data,
                                                                     int format) {
  std::vector<X509CertificateRef> certificates;
  // BIO_new_mem_buf takes an int length and reads a negative one as "measure the string", so the
  // size must fit.
  if (!(format & kFormatAuto) || data.empty() || data.size() > static_cast<size_t>(INT_MAX))
    return certificates;
  ScopedOpenSslErrorMark error_mark;
  // Reads the caller's bytes in place without copying them; data outlives the BIO, which ends with
  // this call.
  ScopedBio bio(BIO_new_mem_buf(data.data(), static_cast<int>(data.size())));
  if (!bio)
    return certificates;
  while (BIO_ctrl_pending(bio.get()) > 0) {
    // Remembered so that a failed read can be told from one that moved forward.
    const size_t unread_before = BIO_ctrl_pending(bio.get());
    char* label = nullptr;
    char* header = nullptr;
    unsigned char* bytes = nullptr;
    long length = 0;
    const int found = PEM_read_bio(bio.get(), &label, &header, &bytes, &length);
    // PEM_read_bio hands over three allocations. Owning them at once frees them on every path out
    // of the iteration, the continue and the break included.
    std::unique_ptr<char, OpenSslDeleter> owned_label(label);
    std::unique_ptr<char, OpenSslDeleter> owned_header(header);
    std::unique_ptr<unsigned char, OpenSslDeleter> owned_bytes(bytes);
    if (found) {
      // Certificates are never encrypted: a block with headers is something else.
      if (header[0] == '\0' && length > 0) {
        const std::string_view der(reinterpret_cast<const char*>(bytes),
                                   static_cast<size_t>(length));
        // Text holding a certificate, a private key and another certificate yields the two
        // certificates, as the key's label matches neither branch.
        if ((format & kFormatSingleCertificate) && std::strcmp(label, kPemCertificateLabel) == 0) {
          if (X509CertificateRef certificate = CreateFromBytes(der))
            certificates.push_back(std::move(certificate));
        } else if ((format & kFormatPkcs7) && std::strcmp(label, kPemPkcs7Label) == 0) {
          AppendPkcs7Certificates(der, &certificates);
        }
      }
      continue;
    }
    // No further block, or a broken one; a broken block was read past, so go on after it. The
    // progress test keeps a reader that consumed nothing from looping.
    if (ERR_GET_REASON(ERR_peek_last_error()) == PEM_R_NO_START_LINE ||
        BIO_ctrl_pending(bio.get()) >= unread_before) {
      break;
    }
  }
  // Raw DER has no PEM start line, so the loop finds nothing and the input arrives here whole. PEM
  // text whose blocks all failed gets here too, and ParseDer then turns it down.
  if (certificates.empty() && (format & kFormatSingleCertificate)) {
    if (X509CertificateRef certificate = CreateFromBytes(data))
      certificates.push_back(std::move(certificate));
  }
  if (certificates.empty() && (format & kFormatPkcs7))
    AppendPkcs7Certificates(data, &certificates);
  return certificates;
}

// Wraps the bytes without parsing them, so success does not mean they are a certificate. The
// output string is left untouched on failure.
bool X509Certificate::GetPemEncodedFromDer(std::string_view der, std::string* pem) {
  if (der.empty() || der.size() > static_cast<size_t>(LONG_MAX))
    return false;
  ScopedOpenSslErrorMark error_mark;
  ScopedBio bio(BIO_new(BIO_s_mem()));
  if (!bio || !PEM_write_bio(bio.get(), kPemCertificateLabel, "",
                             reinterpret_cast<const unsigned char*>(der.data()),
                             static_cast<long>(der.size()))) {
    return false;
  }
  char* text = nullptr;
  // BIO_get_mem_data lends a pointer into the BIO's own buffer, so the text must be copied before
  // the BIO is freed on return.
  const long length = BIO_get_mem_data(bio.get(), &text);
  if (length <= 0 || !text)
    return false;
  pem->assign(text, static_cast<size_t>(length));
  return true;
}

// Hashes the DER bytes exactly as given and does not require them to parse.
Sha256Digest X509Certificate::CalculateFingerprint256(std::string_view der) {
  Sha256Digest digest{};
  unsigned int digest_length = 0;
  ScopedOpenSslErrorMark error_mark;
  // SHA-256 over bytes in memory only fails when the library cannot allocate; that is fatal
  // everywhere else in the process too.
  const bool digested =
      EVP_Digest(der.data(), der.size(), digest.data(), &digest_length, EVP_sha256(), nullptr);
  CHECK(digested && digest_length == digest.size()) << "SHA-256 is not available ";
  return digest;
}

bool X509Certificate::GetPemEncoded(std::string* pem) const {
  return GetPemEncodedFromDer(der(), pem);
}

Sha256Digest X509Certificate::CalculateFingerprint256() const {
  return CalculateFingerprint256(der());
}

// Compares bytes, leaf first and then the intermediates position by position, so the same
// intermediates in another order count as different. The size test also keeps the index within the
// other chain.
bool X509Certificate::EqualsIncludingChain(const X509Certificate& other) const {
  if (der() != other.der() || intermediate_buffers_.size() != other.intermediate_buffers_.size())
    return false;
  for (size_t index = 0; index < intermediate_buffers_.size(); ++index) {
    if (intermediate_buffers_[index]->der() != other.intermediate_buffers_[index]->der())
      return false;
  }
  return true;
}

}  // namespace net
