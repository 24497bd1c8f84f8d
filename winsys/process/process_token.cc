#include "winsys/process/process_token.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/file_path.h"
#include "engine/base/files.h"
#include "winsys/testing/process_token_test_api.h"

namespace winsys {

namespace {

// The label as the system writes it: the record, then its identifier.
struct LabelBuffer {
  TokenMandatoryLabel label;
  Sid sid;
};

// The mandatory label authority.
constexpr uint8_t kMandatoryLabelAuthority[6] = {0, 0, 0, 0, 0, 16};
constexpr uint32_t kSeGroupIntegrity = 0x20;

std::mutex& RidsLock() {
  static std::mutex lock;
  return lock;
}
std::map<int, uint32_t>& RidsForTesting() {
  static std::map<int, uint32_t> rids;
  return rids;
}

// The owner of process `pid`, from its /proc folder; nullopt when it is gone.
std::optional<uid_t> ProcessOwner(int pid) {
  struct stat info;
  if (pid <= 0 || stat(("/proc/" + std::to_string(pid)).c_str(), &info) != 0)
    return std::nullopt;
  return info.st_uid;
}

// How many system-call filters confine the process of `status_path` (its /proc status file).
int FilterCount(const std::string& status_path) {
  std::string status;
  if (!base::ReadFileToString(base::FilePath(status_path), &status))
    return 0;
  constexpr std::string_view kFilters = "\nSeccomp_filters:\t";
  const size_t at = status.find(kFilters);
  return at == std::string::npos ? 0 : std::atoi(status.c_str() + at + kFilters.size());
}

// Whether process `pid` runs under a system-call filter of its own, beyond what confines the
// asking process (a container may filter everything): the confined processes, whose tokens carry
// the untrusted label here.
bool RunsConfined(int pid) {
  return FilterCount("/proc/" + std::to_string(pid) + "/status") > FilterCount("/proc/self/status");
}

std::optional<uint32_t> IntegrityRidOf(int pid) {
  {
    std::lock_guard<std::mutex> hold(RidsLock());
    auto entry = RidsForTesting().find(pid);
    if (entry != RidsForTesting().end())
      return entry->second;
  }
  std::optional<uid_t> owner = ProcessOwner(pid);
  if (!owner)
    return std::nullopt;
  if (RunsConfined(pid))
    return kUntrustedRid;
  return *owner == 0 ? kHighRid : kMediumRid;
}

}  // namespace

ProcessToken& ProcessToken::operator=(ProcessToken&& other) noexcept {
  pid_ = other.pid_;
  other.pid_ = 0;
  return *this;
}

bool OpenProcessToken(int pid, ProcessToken* token, uint32_t* error) {
  std::optional<uid_t> owner = ProcessOwner(pid);
  if (!owner) {
    *error = kErrorInvalidParameter;
    return false;
  }
  if (*owner != geteuid() && geteuid() != 0) {
    *error = kErrorAccessDenied;
    return false;
  }
  token->pid_ = pid;
  return true;
}

bool GetTokenInformation(const ProcessToken& token,
                         int information_class,
                         void* buffer,
                         uint32_t length,
                         uint32_t* return_length,
                         uint32_t* error) {
  std::optional<uint32_t> rid;
  if (!token.IsValid() || information_class != kTokenIntegrityLevel ||
      !(rid = IntegrityRidOf(token.pid_))) {
    *error = kErrorInvalidParameter;
    return false;
  }
  *return_length = sizeof(LabelBuffer);
  if (!buffer || length < sizeof(LabelBuffer)) {
    *error = kErrorInsufficientBuffer;
    return false;
  }
  LabelBuffer* answer = static_cast<LabelBuffer*>(buffer);
  answer->sid = Sid();
  answer->sid.sub_authority_count = 1;
  std::memcpy(answer->sid.identifier_authority, kMandatoryLabelAuthority,
              sizeof(kMandatoryLabelAuthority));
  answer->sid.sub_authority[0] = *rid;
  answer->label.sid = &answer->sid;
  answer->label.attributes = kSeGroupIntegrity;
  return true;
}

uint32_t LastSubAuthority(const Sid& sid) {
  // The model's identifiers carry at most one sub-authority.
  return sid.sub_authority_count == 0 ? 0 : sid.sub_authority[0];
}

namespace testing {

void SetIntegrityRidForTesting(int pid, uint32_t rid) {
  std::lock_guard<std::mutex> hold(RidsLock());
  RidsForTesting()[pid] = rid;
}

void ResetIntegrityRidsForTesting() {
  std::lock_guard<std::mutex> hold(RidsLock());
  RidsForTesting().clear();
}

}  // namespace testing

}  // namespace winsys
