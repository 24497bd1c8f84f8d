#include "engine/base/time.h"

#include <time.h>

#include <cmath>

namespace base {

TimeTicks TimeTicks::Now() {
  timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  // +1 so that a real reading is never the null value.
  return TimeTicks(static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000 + 1);
}

Time Time::Now() {
  timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  return Time(static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000 + kEpochMarker);
}

Time Time::FromJsTime(double ms_since_epoch) {
  return Time(static_cast<int64_t>(std::llround(ms_since_epoch * 1000.0)) + kEpochMarker);
}

double Time::ToJsTime() const {
  return static_cast<double>(us_ - kEpochMarker) / 1000.0;
}

Time Time::FromSecondsSinceUnixEpoch(double seconds) {
  return Time(static_cast<int64_t>(std::llround(seconds * 1e6)) + kEpochMarker);
}

double Time::InSecondsFSinceUnixEpoch() const {
  return static_cast<double>(us_ - kEpochMarker) / 1e6;
}

}  // namespace base
