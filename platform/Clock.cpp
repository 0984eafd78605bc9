/*
 * Counts time as signed microseconds since 1970 and converts between that count and calendar
 * fields by way of whole days. The two day conversions are inverses, and they rely on division
 * that rounds down, so that moments before 1970 land on the right day. The real clock pairs one
 * wall reading with one monotonic reading at construction; each later query adds the monotonic
 * time elapsed since, and local time adds a fixed zone offset.
 */
#include "platform/Clock.h"

#include <chrono>
#include <algorithm>
#include <cmath>
#include <ctime>

namespace anvil {
namespace {

constexpr std::int64_t kMicrosPerSecond = 1'000'000;
constexpr std::int64_t kMicrosPerDay = 86'400 * kMicrosPerSecond;

// Rounds toward negative infinity, where plain division rounds toward zero: one microsecond before
// 1970, divided by the microseconds of a day, gives day -1 and not 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian), by eras of 400 years.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at the year's end, where it shifts no later month.
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = FloorDiv(y, 400);
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = FloorDiv(z, 146097);
  const std::int64_t doe = z - era * 146097;
  // Takes out the leap days before dividing by 365. For 1970-01-01 doe is 135080, so (135080 - 92
  // + 3 - 0) / 365 gives year 369 of era 4; doy is then 306 and mp 10, which is January of 1600 +
  // 369 + 1.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

// Needs a month of 1..12, since it indexes the table; FromCivil checks that first.
int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2) {
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 29 : 28;
  }
  return kDays[month - 1];
}

// Microseconds on a clock that does not jump with the wall clock and keeps counting while the device sleeps.
std::int64_t MonotonicMicros() {
#ifdef CLOCK_BOOTTIME
  timespec ts{};
  if (clock_gettime(CLOCK_BOOTTIME, &ts) == 0) {
    return static_cast<std::int64_t>(ts.tv_sec) * kMicrosPerSecond + ts.tv_nsec / 1000;
  }
#endif
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::optional<DateTime> DateTime::FromCivil(const CivilTime& c) {
  if (c.year < 1 || c.year > 9999 || c.month < 1 || c.month > 12) return std::nullopt;
  if (c.day < 1 || c.day > DaysInMonth(c.year, c.month)) return std::nullopt;
  if (c.hour < 0 || c.hour > 23 || c.minute < 0 || c.minute > 59 || c.second < 0 || c.second > 59) {
    return std::nullopt;
  }
  if (c.microsecond < 0 || c.microsecond >= kMicrosPerSecond) return std::nullopt;
  const std::int64_t days = DaysFromCivil(c.year, c.month, c.day);
  const std::int64_t seconds = days * 86'400 + c.hour * 3600 + c.minute * 60 + c.second;
  return DateTime{seconds * kMicrosPerSecond + c.microsecond};
}

CivilTime DateTime::ToCivil() const {
  CivilTime c;
  const std::int64_t days = FloorDiv(micros, kMicrosPerDay);
  // Not negative even before 1970, because the day was rounded down, so the time fields below stay
  // in range.
  std::int64_t rest = micros - days * kMicrosPerDay;
  CivilFromDays(days, c.year, c.month, c.day);
  c.microsecond = static_cast<int>(rest % kMicrosPerSecond);
  rest /= kMicrosPerSecond;
  c.second = static_cast<int>(rest % 60);
  c.minute = static_cast<int>(rest / 60 % 60);
  c.hour = static_cast<int>(rest / 3600);
  return c;
}

std::int64_t DateTime::Seconds() const { return FloorDiv(micros, kMicrosPerSecond); }

DateTime DateTime::Plus(double seconds) const {
  if (std::isnan(seconds)) return Clamped(micros);
  // The whole span of the range in microseconds fits a double exactly enough, and any step longer than
  // it ends at one of the two ends anyway.
  const double span = static_cast<double>(Max().micros - Min().micros);
  // Limiting the step first keeps infinities and huge values within what llround and the 64-bit
  // sum can hold.
  const double step = std::clamp(seconds * kMicrosPerSecond, -span, span);
  return Clamped(Clamped(micros).micros + static_cast<std::int64_t>(std::llround(step)));
}

double DateTime::SecondsSince(DateTime earlier) const {
  return static_cast<double>(Clamped(micros).micros - Clamped(earlier.micros).micros) / kMicrosPerSecond;
}

SystemClock::SystemClock() {
  using namespace std::chrono;
  _startUtcMicros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
  _startMonotonicMicros = MonotonicMicros();
  const std::time_t seconds = static_cast<std::time_t>(FloorDiv(_startUtcMicros, kMicrosPerSecond));
  std::tm local{};
  // tm_gmtoff is seconds east of UTC; if the conversion fails, the offset stays 0 and local time
  // equals UTC.
  if (localtime_r(&seconds, &local) != nullptr) _zoneOffsetMicros = local.tm_gmtoff * kMicrosPerSecond;
}

SystemClock::SystemClock(DateTime start)
    : _startUtcMicros(DateTime::Clamped(start.micros).micros), _startMonotonicMicros(MonotonicMicros()) {}

DateTime SystemClock::UtcNow() const {
  return DateTime{_startUtcMicros + (MonotonicMicros() - _startMonotonicMicros)};
}

DateTime SystemClock::Now() const { return DateTime{UtcNow().micros + _zoneOffsetMicros}; }

FakeClock::FakeClock(DateTime start, std::int64_t utcOffsetSeconds)
    : _now(DateTime::Clamped(start.micros)), _utcOffsetSeconds(utcOffsetSeconds) {}

}  // namespace anvil
