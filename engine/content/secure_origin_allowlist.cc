/*
 * Parses a switch value into a list kept for the whole process. The first reader fills it under a
 * lock, unless a test has set one, and later readers share the same vector.
 */
#include "engine/content/secure_origin_allowlist.h"

#include <optional>
#include <utility>

#include "engine/base/command_line.h"
#include "engine/base/lock.h"
#include "engine/base/logging.h"
#include "engine/base/string_split.h"
#include "engine/content/testing/content_test_api.h"

namespace content {

namespace {

bool IsPrintableAscii(std::string_view entry) {
  for (char c : entry) {
    // A space inside an entry fails too. Where char is signed, bytes from 0x80 up are negative and
    // fail the first test; elsewhere the second catches them.
    if (c <= 0x20 || c >= 0x7f)
      return false;
  }
  return true;
}

struct AllowlistState {
  base::Lock lock;
  std::optional<std::vector<std::string>> list;
};

AllowlistState& State() {
  static AllowlistState* const state = new AllowlistState;
  return *state;
}

}  // namespace

std::vector<std::string> ParseSecureOriginAllowlist(std::string_view value) {
  std::vector<std::string> allowlist;
  for (std::string_view entry :
       base::SplitStringPiece(value, std::string(1, kSecureOriginListSeparator),
                              base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY)) {
    if (!IsPrintableAscii(entry)) {
      LOG(WARNING) << "ignoring a secure-origin entry that is not printable ASCII";
      continue;
    }
    allowlist.emplace_back(entry);
  }
  return allowlist;
}

const std::vector<std::string>& GetSecureOriginAllowlist() {
  AllowlistState& state = State();
  base::AutoLock hold(state.lock);
  // An empty list still counts as read, so the command line must be set up before the first call.
  if (!state.list) {
    state.list = base::CommandLine::InitializedForCurrentProcess()
                     ? ParseSecureOriginAllowlist(
                           base::CommandLine::ForCurrentProcess()->GetSwitchValueNative(
                               kSecureOriginAllowlistSwitch))
                     : std::vector<std::string>();
  }
  // Callers use the reference after the lock is released, so the vector must not change while they
  // hold it.
  return *state.list;
}

void SetSecureOriginAllowlistForTesting(std::vector<std::string> allowlist) {
  AllowlistState& state = State();
  base::AutoLock hold(state.lock);
  state.list = std::move(allowlist);
}

}  // namespace content
