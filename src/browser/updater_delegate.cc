/*
 * Holds the slot as one plain global pointer; setting overwrites it, with no locking.
 */
#include "src/browser/updater_delegate.h"

namespace brindlex {
namespace {

UpdaterEventDelegate* g_updater_delegate = nullptr;

}  // namespace

void UpdaterSetDelegate(UpdaterEventDelegate* delegate) {
  g_updater_delegate = delegate;
}

UpdaterEventDelegate* UpdaterGetDelegate() {
  return g_updater_delegate;
}

}  // namespace brindlex
