// Test hooks of the registry (winsys/registry): start from empty hives, and let the machine's
// hive be written as an administrator would.
//
// Threading: any thread.
#ifndef WINSYS_TESTING_REGISTRY_TESTING_H_
#define WINSYS_TESTING_REGISTRY_TESTING_H_

namespace winsys::testing {

// Empties both hives. Handles opened before stay valid and answer ERROR_KEY_DELETED.
void ResetRegistry();

// While true, the machine's hive opens with write access.
void SetMachineHiveWritable(bool writable);

}  // namespace winsys::testing

#endif  // WINSYS_TESTING_REGISTRY_TESTING_H_
