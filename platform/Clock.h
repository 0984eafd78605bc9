#pragma once

#include <compare>
#include <cstdint>
#include <optional>

namespace anvil {

// The fields of a civil date-time: year 1..9999, month 1..12, day 1..31, hour 0..23, minute and second
// 0..59, microsecond 0..999999.
struct CivilTime {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int microsecond = 0;
};

// A date-time with no zone attached (local or UTC, as the source says), counted in microseconds since
// 1970-01-01 00:00:00 of the proleptic Gregorian calendar. Sums stay within years 1..9999 (Min()..Max()),
// the range the date texts can write and read back.
struct DateTime {
  std::int64_t micros = 0;

  // 0001-01-01 00:00:00, the earliest date-time.
  static constexpr DateTime Min() { return DateTime{-62'135'596'800'000'000}; }
  // 9999-12-31 23:59:59.999999, the latest date-time.
  static constexpr DateTime Max() { return DateTime{253'402'300'799'999'999}; }
  // `micros` held within Min()..Max().
  static constexpr DateTime Clamped(std::int64_t micros) {
    return DateTime{micros < Min().micros ? Min().micros : micros > Max().micros ? Max().micros : micros};
  }
  // The date-time `seconds` whole seconds after 1970-01-01 00:00:00, held within Min()..Max().
  static constexpr DateTime FromSeconds(std::int64_t seconds) {
    constexpr std::int64_t kLimit = 300'000'000'000;  // beyond either end, so the product cannot overflow
    return Clamped((seconds < -kLimit ? -kLimit : seconds > kLimit ? kLimit : seconds) * 1'000'000);
  }
  // The civil fields turned into a date-time; nullopt when a field is out of range (31 April, 25 h).
  static std::optional<DateTime> FromCivil(const CivilTime& civil);
  // The civil fields of this date-time.
  CivilTime ToCivil() const;
  // Whole seconds since 1970-01-01 00:00:00, rounded down.
  std::int64_t Seconds() const;
  // This date-time moved by `seconds` (fractions kept to the microsecond), stopping at Min() or Max(); a
  // NaN moves nothing.
  DateTime Plus(double seconds) const;
  // Seconds from `earlier` to this date-time, negative when `earlier` is later.
  double SecondsSince(DateTime earlier) const;

  // Earlier date-times compare less.
  auto operator<=>(const DateTime&) const = default;
};

// The game's clock: the current local date-time, not moved by changes of the device clock while the
// program runs. The game asks it for "now" wherever it measures time away or stamps a save.
class IClock {
 public:
  virtual ~IClock() = default;
  // The current local date-time.
  virtual DateTime Now() const = 0;
  // The current UTC date-time (request time stamps).
  virtual DateTime UtcNow() const = 0;
};

// The real clock: the wall clock read once at construction plus the time elapsed since on a monotonic clock
// that also counts device sleep, so setting the device clock during a run does not move it. The local zone
// offset is read once at construction.
class SystemClock final : public IClock {
 public:
  // Reads the wall clock, the zone offset and the monotonic clock.
  SystemClock();
  // Starts at local date-time `start` in place of the wall clock, with UTC equal to local time (as a
  // FakeClock without offset), and runs forward on the monotonic clock from there.
  explicit SystemClock(DateTime start);
  // The current local date-time.
  DateTime Now() const override;
  // The current UTC date-time.
  DateTime UtcNow() const override;

 private:
  std::int64_t _startUtcMicros = 0;
  std::int64_t _startMonotonicMicros = 0;
  std::int64_t _zoneOffsetMicros = 0;
};

// A clock that only moves when told: tests and `anvil-cli --now` set it, `away S` advances it.
class FakeClock final : public IClock {
 public:
  // Starts at local date-time `start`; UTC is local minus `utcOffsetSeconds`.
  explicit FakeClock(DateTime start = DateTime{}, std::int64_t utcOffsetSeconds = 0);
  // The set local date-time.
  DateTime Now() const override { return _now; }
  // The set date-time minus the zone offset.
  DateTime UtcNow() const override { return DateTime{_now.micros - _utcOffsetSeconds * 1'000'000}; }
  // Moves the clock to `now` (backwards too, as a device clock change would), held within Min()..Max().
  void Set(DateTime now) { _now = DateTime::Clamped(now.micros); }
  // Moves the clock forward (or back, when negative) by `seconds`, stopping at Min() or Max().
  void Advance(double seconds) { _now = _now.Plus(seconds); }

 private:
  DateTime _now;
  std::int64_t _utcOffsetSeconds = 0;
};

}  // namespace anvil
