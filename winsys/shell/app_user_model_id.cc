/*
 * Keeps one optional id for the whole process. Setting, reading and resetting each hold the same
 * lock throughout, so a reader copies one complete id even while another thread replaces it.
 */
#include "winsys/shell/app_user_model_id.h"

#include <optional>

#include "engine/base/lock.h"

namespace winsys {

namespace {

struct AppUserModelIdState {
  base::Lock lock;
  std::optional<std::u16string> id;
};

// Made on first use and never freed, so it stays usable while the process shuts down.
AppUserModelIdState& State() {
  static AppUserModelIdState* const state = new AppUserModelIdState;
  return *state;
}

}  // namespace

bool SetCurrentProcessExplicitAppUserModelID(std::u16string_view id) {
  if (id.empty() || id.size() > kMaxAppUserModelIdLength)
    return false;
  AppUserModelIdState& state = State();
  base::AutoLock hold(state.lock);
  state.id = std::u16string(id);
  return true;
}

bool GetCurrentProcessExplicitAppUserModelID(std::u16string* id) {
  AppUserModelIdState& state = State();
  base::AutoLock hold(state.lock);
  if (!state.id)
    return false;
  *id = *state.id;
  return true;
}

void ResetAppUserModelIDForTesting() {
  AppUserModelIdState& state = State();
  base::AutoLock hold(state.lock);
  state.id.reset();
}

}  // namespace winsys
