// Test hooks of the running-process model (winsys/process).
//
// Threading: any thread.
#ifndef WINSYS_TESTING_PROCESS_TESTING_H_
#define WINSYS_TESTING_PROCESS_TESTING_H_

#include <optional>
#include <string>

namespace winsys::testing {

// The package the process runs in (GetCurrentPackageFullName); none by default.
void SetCurrentPackageFullName(std::optional<std::u16string> full_name);

}  // namespace winsys::testing

#endif  // WINSYS_TESTING_PROCESS_TESTING_H_
