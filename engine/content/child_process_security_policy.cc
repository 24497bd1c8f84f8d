/*
 * Answers which URLs a child process may request: a fixed set of schemes is open to every process,
 * and others need a grant recorded under the child's id. Grants add up until Remove() drops them
 * all.
 */
#include "engine/content/child_process_security_policy.h"

#include <string_view>

namespace content {

namespace {

// What every process may request: the web and the documents that carry their own bytes.
constexpr std::string_view kWebSafeSchemes[] = {url::kHttpScheme, url::kHttpsScheme, "ws", "wss",
                                                url::kDataScheme, url::kAboutScheme};

}  // namespace

ChildProcessSecurityPolicy* ChildProcessSecurityPolicy::GetInstance() {
  // Allocated once and never deleted, so it stays usable during static destruction.
  static ChildProcessSecurityPolicy* const instance = new ChildProcessSecurityPolicy;
  return instance;
}

void ChildProcessSecurityPolicy::GrantRequestScheme(int child_id, const std::string& scheme) {
  request_schemes_[child_id].insert(scheme);
}

bool ChildProcessSecurityPolicy::CanRequestURL(int child_id, const url::Url& url) const {
  if (!url.is_valid())
    return false;
  for (std::string_view scheme : kWebSafeSchemes) {
    if (url.scheme() == scheme)
      return true;
  }
  // Uses find() because operator[] would add an empty entry for an unknown id, and is not
  // available in a const method.
  const auto it = request_schemes_.find(child_id);
  return it != request_schemes_.end() && it->second.contains(url.scheme());
}

void ChildProcessSecurityPolicy::Remove(int child_id) {
  // Each kind of grant has its own container, so a new kind must be erased here too.
  midi_sysex_.erase(child_id);
  request_schemes_.erase(child_id);
}

}  // namespace content
