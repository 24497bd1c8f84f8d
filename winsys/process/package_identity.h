// Whether the process runs with an application package identity (installed from the
// application store).
//
// This platform has no application packages: the model answers false unless a test set an
// answer with SetPackageIdentityForTesting() before the first query.
//
// Threading: any thread; the answer is computed once per process and cached.
#ifndef WINSYS_PROCESS_PACKAGE_IDENTITY_H_
#define WINSYS_PROCESS_PACKAGE_IDENTITY_H_

#include <cstdint>

#include "winsys/kernel/handle.h"

namespace winsys {

// GetCurrentPackageFullName's answers: 0 with the name and its length (NUL included) in
// `*length` code units; APPMODEL_ERROR_NO_PACKAGE when the process has no package;
// ERROR_INSUFFICIENT_BUFFER with the needed length when `*length` is too small.
inline constexpr int32_t APPMODEL_ERROR_NO_PACKAGE = 15700;
// The model's package, when a test gave the process one: kModelPackageFullName unless the test
// named another (winsys/testing/process_testing.h).
inline constexpr char16_t kModelPackageFullName[] = u"Brindlex.Application_1.0.0.0_x64__brindlex";
int32_t GetCurrentPackageFullName(uint32_t* length, char16_t* name);

bool HasPackageIdentity();

// For tests: the answer of the next first query; no effect once HasPackageIdentity() answered.
void SetPackageIdentityForTesting(bool has_identity);

}  // namespace winsys

#endif  // WINSYS_PROCESS_PACKAGE_IDENTITY_H_
