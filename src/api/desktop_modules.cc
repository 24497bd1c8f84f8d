#include "src/api/desktop_modules.h"

#include "src/api/power_events_object.h"

namespace brindlex {

void RegisterDesktopModules() {
  RegisterPowerEventsModule();
}

}  // namespace brindlex
