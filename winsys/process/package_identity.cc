#include "winsys/process/package_identity.h"

#include <atomic>

namespace winsys {

namespace {

std::atomic<bool> g_identity_for_testing{false};

}  // namespace

bool HasPackageIdentity() {
  static const bool has_identity = g_identity_for_testing.load();
  return has_identity;
}

void SetPackageIdentityForTesting(bool has_identity) {
  g_identity_for_testing.store(has_identity);
}

}  // namespace winsys
