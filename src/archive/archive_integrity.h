// Integrity records of archive entries and their check.
//
// The index of an archive carries no integrity records today: entries built from it never hold
// one. The record exists so that every reader of entry contents checks bytes the same way once a
// record is present; a failed check ends the process, because code or pages that do not match
// what the application shipped must never run.
//
// Threading: plain data and a pure function; any thread.
#ifndef SRC_ARCHIVE_ARCHIVE_INTEGRITY_H_
#define SRC_ARCHIVE_ARCHIVE_INTEGRITY_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brindlex {

enum class ArchiveIntegrityAlgorithm : uint32_t {
  kSha256 = 0,
};

struct ArchiveIntegrity {
  ArchiveIntegrityAlgorithm algorithm = ArchiveIntegrityAlgorithm::kSha256;
  // Lower-case hexadecimal digest of the whole file content.
  std::string hash;
  uint32_t block_size = 0;
  std::vector<std::string> block_hashes;
};

// The fatal messages of a failed check. A mismatch reads
// kArchiveIntegrityMismatchPrefix <expected> kArchiveIntegrityMismatchInfix <computed>
// kArchiveIntegrityMismatchSuffix.
inline constexpr std::string_view kArchiveIntegrityUnsupportedAlgorithm =
    "Unsupported archive integrity algorithm (only SHA-256).";
inline constexpr std::string_view kArchiveIntegrityMismatchPrefix =
    "Archive integrity check failed: expected ";
inline constexpr std::string_view kArchiveIntegrityMismatchInfix = " vs ";
inline constexpr std::string_view kArchiveIntegrityMismatchSuffix = ".";
static_assert(kArchiveIntegrityUnsupportedAlgorithm.size() == 55);
static_assert(kArchiveIntegrityMismatchPrefix.size() == 41);
static_assert(kArchiveIntegrityMismatchInfix.size() == 4);
static_assert(kArchiveIntegrityMismatchSuffix.size() == 1);

// The lower-case hexadecimal SHA-256 digest of `bytes`.
std::string ArchiveSha256Hex(std::string_view bytes);

// Returns when the `count` bytes at `bytes` match `integrity`; otherwise ends the process with a
// fatal log message (an unsupported algorithm, or a different digest).
void ValidateArchiveIntegrity(const char* bytes, size_t count, const ArchiveIntegrity& integrity);

}  // namespace brindlex

#endif  // SRC_ARCHIVE_ARCHIVE_INTEGRITY_H_
