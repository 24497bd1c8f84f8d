#include "engine/base/time.h"

#include <time.h>

#include <cmath>
#include <limits>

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

namespace {

// Microseconds since the epoch as a time's count: beyond the range a time holds, the count stops
// at its ends instead of wrapping to the other side of the epoch.
int64_t SaturatedCount(double us_since_epoch, int64_t epoch_marker) {
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  // 2^63, the first double above every count.
  constexpr double kLimit = 9223372036854775808.0;
  if (us_since_epoch >= kLimit)
    return kMax;
  if (us_since_epoch < -kLimit)
    return kMin + epoch_marker;
  const int64_t count = std::llround(us_since_epoch);
  return count > kMax - epoch_marker ? kMax : count + epoch_marker;
}

}  // namespace

Time Time::FromJsTime(double ms_since_epoch) {
  if (std::isnan(ms_since_epoch))
    return Time();
  return Time(SaturatedCount(ms_since_epoch * 1000.0, kEpochMarker));
}

double Time::ToJsTime() const {
  return static_cast<double>(us_ - kEpochMarker) / 1000.0;
}

Time Time::FromSecondsSinceUnixEpoch(double seconds) {
  if (std::isnan(seconds))
    return Time();
  return Time(SaturatedCount(seconds * 1e6, kEpochMarker));
}

double Time::InSecondsFSinceUnixEpoch() const {
  return static_cast<double>(us_ - kEpochMarker) / 1e6;
}

}  // namespace base
