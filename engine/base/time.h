// Durations and points in time.
//
// TimeDelta: a signed duration in microseconds. TimeTicks: a monotonic point, for delays and
// timeouts. Time: wall-clock time in microseconds since the Unix epoch, with a null value (0) that
// stands for "no time"; conversion to script time (milliseconds since the epoch) keeps null apart
// from the epoch itself.
//
// All types are plain values, safe on any thread.
#ifndef ENGINE_BASE_TIME_H_
#define ENGINE_BASE_TIME_H_

#include <compare>
#include <cstdint>
#include <limits>

namespace base {

class TimeDelta {
 public:
  constexpr TimeDelta() = default;
  static constexpr TimeDelta FromMicroseconds(int64_t us) { return TimeDelta(us); }
  static constexpr TimeDelta FromMilliseconds(int64_t ms) { return TimeDelta(ms * 1000); }
  static constexpr TimeDelta FromSeconds(int64_t s) { return TimeDelta(s * 1000000); }
  static constexpr TimeDelta FromSecondsD(double s) {
    return TimeDelta(static_cast<int64_t>(s * 1e6));
  }
  static constexpr TimeDelta Max() { return TimeDelta(std::numeric_limits<int64_t>::max()); }

  constexpr int64_t InMicroseconds() const { return us_; }
  constexpr int64_t InMilliseconds() const { return us_ / 1000; }
  // Rounds up, so that a wait of this many milliseconds is never too short.
  constexpr int64_t InMillisecondsRoundedUp() const { return (us_ + 999) / 1000; }
  constexpr double InSecondsF() const { return static_cast<double>(us_) / 1e6; }
  constexpr double InMillisecondsF() const { return static_cast<double>(us_) / 1e3; }
  constexpr bool is_zero() const { return us_ == 0; }
  constexpr bool is_positive() const { return us_ > 0; }
  constexpr bool is_negative() const { return us_ < 0; }
  constexpr bool is_max() const { return us_ == std::numeric_limits<int64_t>::max(); }

  constexpr TimeDelta operator+(TimeDelta other) const {
    return TimeDelta(SaturatedAdd(us_, other.us_));
  }
  constexpr TimeDelta operator-(TimeDelta other) const {
    return TimeDelta(SaturatedAdd(us_, -other.us_));
  }
  constexpr TimeDelta operator*(int64_t factor) const { return TimeDelta(us_ * factor); }
  constexpr auto operator<=>(const TimeDelta&) const = default;

 private:
  friend class TimeTicks;
  friend class Time;
  constexpr explicit TimeDelta(int64_t us) : us_(us) {}
  static constexpr int64_t SaturatedAdd(int64_t a, int64_t b) {
    if (b > 0 && a > std::numeric_limits<int64_t>::max() - b)
      return std::numeric_limits<int64_t>::max();
    if (b < 0 && a < std::numeric_limits<int64_t>::min() - b)
      return std::numeric_limits<int64_t>::min();
    return a + b;
  }

  int64_t us_ = 0;
};

constexpr TimeDelta Microseconds(int64_t us) {
  return TimeDelta::FromMicroseconds(us);
}
constexpr TimeDelta Milliseconds(int64_t ms) {
  return TimeDelta::FromMilliseconds(ms);
}
constexpr TimeDelta Seconds(int64_t s) {
  return TimeDelta::FromSeconds(s);
}

class TimeTicks {
 public:
  constexpr TimeTicks() = default;
  static TimeTicks Now();
  constexpr bool is_null() const { return us_ == 0; }
  constexpr TimeTicks operator+(TimeDelta delta) const {
    return TimeTicks(TimeDelta::SaturatedAdd(us_, delta.us_));
  }
  constexpr TimeTicks operator-(TimeDelta delta) const {
    return TimeTicks(TimeDelta::SaturatedAdd(us_, -delta.us_));
  }
  constexpr TimeDelta operator-(TimeTicks other) const { return TimeDelta(us_ - other.us_); }
  constexpr auto operator<=>(const TimeTicks&) const = default;
  static constexpr TimeTicks Max() { return TimeTicks(std::numeric_limits<int64_t>::max()); }
  constexpr bool is_max() const { return us_ == std::numeric_limits<int64_t>::max(); }

 private:
  constexpr explicit TimeTicks(int64_t us) : us_(us) {}
  int64_t us_ = 0;
};

class Time {
 public:
  constexpr Time() = default;
  static Time Now();
  static constexpr Time UnixEpoch() { return Time(kEpochMarker); }
  // Script time: milliseconds since the Unix epoch, possibly fractional. 0 is the epoch, not null.
  static Time FromJsTime(double ms_since_epoch);
  double ToJsTime() const;
  static Time FromSecondsSinceUnixEpoch(double seconds);
  double InSecondsFSinceUnixEpoch() const;

  // The null time: no time at all, distinct from the epoch.
  constexpr bool is_null() const { return us_ == 0; }
  constexpr Time operator+(TimeDelta delta) const { return Time(us_ + delta.us_); }
  constexpr TimeDelta operator-(Time other) const { return TimeDelta(us_ - other.us_); }
  constexpr auto operator<=>(const Time&) const = default;

 private:
  // Internally the epoch sits one microsecond above null, so that a time at the epoch is not
  // mistaken for "no time". Every conversion accounts for it.
  static constexpr int64_t kEpochMarker = 1;
  constexpr explicit Time(int64_t us) : us_(us) {}
  int64_t us_ = 0;
};

}  // namespace base

#endif  // ENGINE_BASE_TIME_H_
