#include "engine/content/child_process_security_policy.h"

namespace content {

ChildProcessSecurityPolicy* ChildProcessSecurityPolicy::GetInstance() {
  static ChildProcessSecurityPolicy* const instance = new ChildProcessSecurityPolicy;
  return instance;
}

}  // namespace content
