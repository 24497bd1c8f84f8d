/*
 * Computes a SHA-256 digest as hexadecimal text and compares it with the one recorded for an
 * archive entry, ending the process when they differ.
 */
#include "src/archive/archive_integrity.h"

#include <openssl/evp.h>

#include "engine/base/logging.h"
#include "engine/base/string_number_conversions.h"
#include "engine/base/string_util.h"

namespace brindlex {

std::string ArchiveSha256Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digest_length = 0;
  // One-shot EVP digest: fails only when the library cannot allocate, which is not recoverable.
  CHECK(EVP_Digest(bytes.data(), bytes.size(), digest, &digest_length, EVP_sha256(), nullptr) == 1);
  // Only the first digest_length bytes are filled: 32 for SHA-256, giving 64 characters. Lower
  // case matters because the validator compares text exactly.
  return base::ToLowerASCII(base::HexEncode(digest, digest_length));
}

void ValidateArchiveIntegrity(const char* bytes, size_t count, const ArchiveIntegrity& integrity) {
  if (integrity.algorithm != ArchiveIntegrityAlgorithm::kSha256)
    LOG(FATAL) << kArchiveIntegrityUnsupportedAlgorithm;
  const std::string computed = ArchiveSha256Hex(std::string_view(bytes, count));
  // Case-sensitive, so a record in upper-case hex fails, as does an empty one.
  if (computed != integrity.hash) {
    LOG(FATAL) << kArchiveIntegrityMismatchPrefix << integrity.hash
               << kArchiveIntegrityMismatchInfix << computed << kArchiveIntegrityMismatchSuffix;
  }
}

}  // namespace brindlex
