// Test hooks of the Windows runtime model (winsys/winrt).
//
// Threading: any thread.
#ifndef WINSYS_TESTING_WINRT_TESTING_H_
#define WINSYS_TESTING_WINRT_TESTING_H_

#include <cstddef>

namespace winsys::testing {

// Runtime strings made and not yet deleted, in the whole process.
size_t LiveHStringCount();

// While set, the globalization preferences class cannot be activated (as on a system without the
// Windows runtime), so callers take the user-interface language road.
void SetGlobalizationPreferencesUnavailable(bool unavailable);

}  // namespace winsys::testing

#endif  // WINSYS_TESTING_WINRT_TESTING_H_
