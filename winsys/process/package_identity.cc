/*
 * Holds an optional package name behind a lock; the query reads it and the testing setter replaces
 * or clears it.
 */
#include "winsys/process/package_identity.h"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/base/lock.h"
#include "winsys/testing/process_testing.h"

namespace winsys {

namespace {

struct PackageState {
  base::Lock lock;
  std::optional<std::u16string> full_name;
};

PackageState& Package() {
  // Made on first use and never destroyed, so it stays usable during process exit.
  static PackageState* const state = new PackageState;
  return *state;
}

}  // namespace

int32_t GetCurrentPackageFullName(uint32_t* length, char16_t* name) {
  PackageState& state = Package();
  base::AutoLock hold(state.lock);
  if (!state.full_name)
    return APPMODEL_ERROR_NO_PACKAGE;
  const uint32_t needed = static_cast<uint32_t>(state.full_name->size() + 1);
  // A null `name` asks for the size only. A 10-unit name needs 11 with its NUL, so a length of 10
  // is refused and becomes 11.
  if (*length < needed || !name) {
    *length = needed;
    return ERROR_INSUFFICIENT_BUFFER;
  }
  std::copy(state.full_name->begin(), state.full_name->end(), name);
  name[needed - 1] = u'\0';
  *length = needed;
  return 0;
}

namespace testing {

void SetCurrentPackageFullName(std::optional<std::u16string> full_name) {
  PackageState& state = Package();
  base::AutoLock hold(state.lock);
  state.full_name = std::move(full_name);
}

}  // namespace testing

}  // namespace winsys
