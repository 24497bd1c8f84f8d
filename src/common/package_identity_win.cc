#include "src/common/package_identity.h"

#include <cstdint>

#include "winsys/process/package_identity.h"

namespace brindlex {

namespace {

// The package name buffer of the identity query; a longer name counts as no package.
constexpr uint32_t kPackageNameBufferLength = 64;

}  // namespace

bool HasPackageIdentity() {
  static const bool has_identity = [] {
    char16_t name[kPackageNameBufferLength];
    uint32_t length = kPackageNameBufferLength;
    return winsys::GetCurrentPackageFullName(&length, name) == 0;
  }();
  return has_identity;
}

}  // namespace brindlex
