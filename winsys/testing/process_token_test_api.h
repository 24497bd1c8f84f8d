// Test hooks of the process token model: give a process another integrity level.
//
// Threading: any thread.
#ifndef WINSYS_TESTING_PROCESS_TOKEN_TEST_API_H_
#define WINSYS_TESTING_PROCESS_TOKEN_TEST_API_H_

#include <cstdint>

namespace winsys::testing {

// From now on the token of process `pid` carries the mandatory-label RID `rid`.
void SetIntegrityRidForTesting(int pid, uint32_t rid);
// Forgets every RID set above.
void ResetIntegrityRidsForTesting();

}  // namespace winsys::testing

#endif  // WINSYS_TESTING_PROCESS_TOKEN_TEST_API_H_
