// The application package the process runs in (installed from the application store).
//
// This platform has no application packages: the model's process has none unless a test gave it
// one (winsys/testing/process_testing.h).
//
// Threading: any thread.
#ifndef WINSYS_PROCESS_PACKAGE_IDENTITY_H_
#define WINSYS_PROCESS_PACKAGE_IDENTITY_H_

#include <cstdint>

#include "winsys/kernel/handle.h"

namespace winsys {

// GetCurrentPackageFullName's answers: 0 with the name and its length (NUL included) in
// `*length` code units; APPMODEL_ERROR_NO_PACKAGE when the process has no package;
// ERROR_INSUFFICIENT_BUFFER with the needed length when `*length` is too small.
inline constexpr int32_t APPMODEL_ERROR_NO_PACKAGE = 15700;
int32_t GetCurrentPackageFullName(uint32_t* length, char16_t* name);

}  // namespace winsys

#endif  // WINSYS_PROCESS_PACKAGE_IDENTITY_H_
