/*
 * Gives out the one process-wide switch object, made on first use and kept.
 */
#include "engine/content/geolocation_control.h"

namespace content {

GeolocationControl* GeolocationControl::GetInstance() {
  static GeolocationControl* const instance = new GeolocationControl;
  return instance;
}

}  // namespace content
