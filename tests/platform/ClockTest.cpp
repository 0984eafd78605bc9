/*
 * Checks a date-time value kept as a signed count of microseconds from 1970, the two text forms it
 * is written in, and the clocks that produce it. Most tests build their expected value from
 * calendar fields through At, then send it through a formatter, a parser or a clock and compare
 * the results. Times before 1970 and both ends of the range, years 1 and 9999, get cases of their
 * own. Two tests reach outside the process's own objects: one writes a save folder named after the
 * process id, the other changes the TZ variable for a moment and puts it back.
 */
#include "platform/Clock.h"
#include "platform/DateTimeText.h"
#include "platform/SaveFileStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>
#include <ctime>
#include <random>

#include <unistd.h>

namespace anvil {
namespace {

// Uses EXPECT because gtest's ASSERT macros return without a value and so cannot stand in a
// function that returns one. After a refused date the test goes on with a default DateTime, but is
// already marked as failed.
DateTime At(int y, int mo, int d, int h, int mi, int s, int us = 0) {
  auto t = DateTime::FromCivil({y, mo, d, h, mi, s, us});
  EXPECT_TRUE(t.has_value()) << y << "-" << mo << "-" << d;
  return t.value_or(DateTime{});
}

TEST(DateTimeCivil, ConvertsBothWaysAcrossTheWholeRange) {
  struct Case {
    CivilTime civil;
    std::int64_t seconds;
  };
  // Worked case: 29 February 2000 is 11016 days after the epoch, so noon is 11016 * 86400 + 43200
  // = 951825600.
  const std::vector<Case> cases = {
      {{1970, 1, 1, 0, 0, 0, 0}, 0},
      {{1969, 12, 31, 23, 59, 59, 0}, -1},
      {{2000, 2, 29, 12, 0, 0, 0}, 951825600},
      {{2026, 12, 22, 18, 35, 48, 0}, 1797964548},
      {{1, 1, 1, 0, 0, 0, 0}, -62135596800},
      {{9999, 12, 31, 23, 59, 59, 0}, 253402300799},
  };
  for (const auto& c : cases) {
    auto t = DateTime::FromCivil(c.civil);
    ASSERT_TRUE(t.has_value()) << c.seconds;
    EXPECT_EQ(t->Seconds(), c.seconds);
    // The way back starts from the listed seconds rather than from t, so the two directions are
    // checked independently.
    const CivilTime back = DateTime::FromSeconds(c.seconds).ToCivil();
    EXPECT_EQ(back.year, c.civil.year);
    EXPECT_EQ(back.month, c.civil.month);
    EXPECT_EQ(back.day, c.civil.day);
    EXPECT_EQ(back.hour, c.civil.hour);
    EXPECT_EQ(back.minute, c.civil.minute);
    EXPECT_EQ(back.second, c.civil.second);
  }
  // Microseconds before the epoch still belong to the earlier second.
  EXPECT_EQ(DateTime{-1}.Seconds(), -1);
  // Seconds round down, not toward zero: -1 microsecond is second -1 plus 999999, which keeps the
  // fraction from going negative.
  EXPECT_EQ(DateTime{-1}.ToCivil().microsecond, 999999);
}

TEST(DateTimeCivil, RejectsFieldsOutOfRange) {
  // Each entry breaks one field. 1900 has no 29 February because a century year must divide by 400
  // to be a leap year, and second 60 is refused, so leap seconds cannot be expressed.
  const std::vector<CivilTime> bad = {
      {2023, 2, 29, 0, 0, 0, 0}, {1900, 2, 29, 0, 0, 0, 0},  {2026, 4, 31, 0, 0, 0, 0},   {2026, 13, 1, 0, 0, 0, 0},
      {2026, 0, 1, 0, 0, 0, 0},  {2026, 1, 0, 0, 0, 0, 0},   {2026, 1, 1, 24, 0, 0, 0},   {2026, 1, 1, 0, 60, 0, 0},
      {2026, 1, 1, 0, 0, 60, 0}, {0, 1, 1, 0, 0, 0, 0},      {10000, 1, 1, 0, 0, 0, 0},   {2026, 1, 1, 0, 0, 0, 1000000},
  };
  for (const auto& c : bad) EXPECT_FALSE(DateTime::FromCivil(c).has_value()) << c.year << "-" << c.month << "-" << c.day;
  // The largest hour, minute, second and microsecond are accepted together, on a real leap day.
  EXPECT_TRUE(DateTime::FromCivil({2024, 2, 29, 23, 59, 59, 999999}).has_value());
}

TEST(DateTimeText, FormatsTheGeneralPattern) {
  // Hours 0 and 12 both print as 12, told apart by AM and PM. Month, day and hour have no leading
  // zero, while minutes and seconds take two digits and the year four. The fraction is dropped,
  // not rounded: 999999 microseconds past 9:05:03 still prints 03.
  const std::vector<std::pair<DateTime, std::string>> cases = {
      {At(2026, 12, 22, 18, 35, 48), "12/22/2026 6:35:48 PM"},
      {At(2026, 1, 1, 0, 0, 0), "1/1/2026 12:00:00 AM"},
      {At(2026, 1, 1, 12, 0, 0), "1/1/2026 12:00:00 PM"},
      {At(2026, 7, 4, 9, 5, 3, 999999), "7/4/2026 9:05:03 AM"},
      {At(2026, 7, 4, 23, 59, 59), "7/4/2026 11:59:59 PM"},
      {At(987, 3, 9, 1, 2, 3), "3/9/0987 1:02:03 AM"},
  };
  for (const auto& [time, text] : cases) EXPECT_EQ(FormatDateTimeText(time), text);
}

TEST(DateTimeText, RoundTripsToTheSecond) {
  // The fixed seed makes a failing time come up again on the next run.
  std::mt19937_64 rng(4242);
  std::uniform_int_distribution<std::int64_t> micros(At(1, 1, 1, 0, 0, 0).micros, At(9999, 12, 31, 23, 59, 59).micros);
  for (int i = 0; i < 2000; ++i) {
    const DateTime t{micros(rng)};
    auto back = ParseDateTimeText(FormatDateTimeText(t));
    ASSERT_TRUE(back.has_value()) << FormatDateTimeText(t);
    // The text has no fraction, so the expected value is t cut down to its whole second, which for
    // times before 1970 means the earlier one.
    EXPECT_EQ(*back, DateTime::FromSeconds(t.Seconds())) << FormatDateTimeText(t);
  }
}

TEST(DateTimeText, ExitTimeWrittenToTheSaveReadsBackTheSameSecond) {
  // The process id keeps test processes running side by side out of each other's folder; the
  // removal clears leftovers from a run that had the same id.
  const auto root = std::filesystem::path(ANVIL_TEST_TMP) / ("clock-et-" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  FakeClock clock(At(2026, 12, 22, 18, 35, 48, 731000));
  {
    // The inner scope destroys this store before another one opens the same folder.
    SaveFileStore store(root);
    ASSERT_TRUE(store.Write("Save.txt?tag=ET", FormatDateTimeText(clock.Now())));
    ASSERT_TRUE(store.Flush());
  }
  LoadResult loaded = SaveFileStore(root).Load("Save.txt");
  ASSERT_TRUE(loaded.ok());
  auto et = ParseDateTimeText(loaded.data.GetString("ET").value_or(""));
  ASSERT_TRUE(et.has_value());
  EXPECT_EQ(*et, At(2026, 12, 22, 18, 35, 48));
  clock.Advance(90000);
  // The clock kept its 731000 microseconds but the stored text lost them, so 25 hours later the
  // distance is 90000 + 0.731 seconds.
  EXPECT_DOUBLE_EQ(clock.Now().SecondsSince(*et), 90000.731);
  std::filesystem::remove_all(root);
}

TEST(DateTimeText, ParsesLenientForms) {
  // The month comes first, so 06/05 is 5 June. Without AM or PM the hour is read on the 24-hour
  // scale; with it, 12:30 am becomes 0:30. Blanks and tabs are tolerated only around the text, not
  // added between its parts.
  const std::vector<std::pair<std::string, DateTime>> cases = {
      {"06/05/2026 06:05:04 pm", At(2026, 6, 5, 18, 5, 4)},
      {"  12/22/2026 6:35:48 PM\t", At(2026, 12, 22, 18, 35, 48)},
      {"12/22/2026 18:35:48", At(2026, 12, 22, 18, 35, 48)},
      {"12/22/2026 0:00:00", At(2026, 12, 22, 0, 0, 0)},
      {"2/29/2024 12:30:00 am", At(2024, 2, 29, 0, 30, 0)},
      {"1/1/2026 1:2:3 AM", At(2026, 1, 1, 1, 2, 3)},
  };
  for (const auto& [text, time] : cases) EXPECT_EQ(ParseDateTimeText(text), time) << text;
}

TEST(DateTimeText, BadTextsGiveNothing) {
  // An AM or PM mark limits the hour to 1 through 12, so 13 PM and 0 AM fail although 0:00:00
  // without a mark is accepted. The year needs exactly four digits. The last entry passes its
  // length, 22, to keep the trailing NUL, which the parser must see and refuse.
  const std::vector<std::string> bad = {
      "",
      "NULL",
      "12/22/2026",
      "12/22/26 6:35:48 PM",
      "12/22/02026 6:35:48 PM",
      "13/1/2026 1:00:00 PM",
      "2/30/2026 1:00:00 AM",
      "2/29/2023 1:00:00 AM",
      "12/22/2026 13:35:48 PM",
      "12/22/2026 0:35:48 AM",
      "12/22/2026 24:00:00",
      "12/22/2026 6:60:48 PM",
      "12/22/2026 6:35:60 PM",
      "12/22/2026 6:35 PM",
      "12/22/2026 6:35:48 XM",
      "12/22/2026 6:35:48 PMX",
      "12/22/2026 6:35:48 P",
      "12/22/2026  6:35:48 PM",
      "12/22/2026 6:35:48PM",
      "12-22-2026 6:35:48 PM",
      "-1/22/2026 6:35:48 PM",
      "123/22/2026 6:35:48 PM",
      "12/22/2026 6:35:48.5 PM",
      std::string("12/22/2026 6:35:48 PM\0", 22),
  };
  for (const auto& text : bad) EXPECT_EQ(ParseDateTimeText(text), std::nullopt) << text;
}

TEST(DateTimeIso, FormatsAndParses) {
  EXPECT_EQ(FormatIso8601(At(2026, 12, 22, 18, 35, 48)), "2026-12-22T18:35:48");
  // The fraction appears only when it is not zero, and then with six digits: 120 microseconds give
  // .000120.
  EXPECT_EQ(FormatIso8601(At(2026, 12, 22, 18, 35, 48, 120)), "2026-12-22T18:35:48.000120");
  // Fraction digits count by position, so .5 is 500000 microseconds. Seconds, or the whole time of
  // day, may be left out.
  const std::vector<std::pair<std::string, DateTime>> cases = {
      {"2026-12-22T18:35:48", At(2026, 12, 22, 18, 35, 48)},
      {"2026-12-22 18:35:48Z", At(2026, 12, 22, 18, 35, 48)},
      {"2026-12-22T18:35", At(2026, 12, 22, 18, 35, 0)},
      {"2026-12-22", At(2026, 12, 22, 0, 0, 0)},
      {"2026-12-22T18:35:48.5", At(2026, 12, 22, 18, 35, 48, 500000)},
      {"2026-12-22T18:35:48.000120", At(2026, 12, 22, 18, 35, 48, 120)},
  };
  for (const auto& [text, time] : cases) EXPECT_EQ(ParseIso8601(text), time) << text;
  // A T must be followed by at least hours and minutes, a fraction has one to six digits, and a
  // numeric zone offset is refused rather than ignored.
  for (const std::string text : {"", "2026-12-22T", "2026-12-22T18", "2026-12-22T18:35:48.", "2026-12-22T18:35:48.1234567",
                                 "2026-13-01", "2026-02-30", "26-12-22", "2026-12-22T18:35:48+01:00", "2026-12-22X"}) {
    EXPECT_EQ(ParseIso8601(text), std::nullopt) << text;
  }
}

TEST(FakeClock, MovesOnlyWhenTold) {
  // The second argument is the local offset in seconds: 18:35:48 local less 3600 is 17:35:48 UTC.
  FakeClock clock(At(2026, 12, 22, 18, 35, 48), 3600);
  EXPECT_EQ(clock.Now(), At(2026, 12, 22, 18, 35, 48));
  EXPECT_EQ(clock.UtcNow(), At(2026, 12, 22, 17, 35, 48));
  const DateTime before = clock.Now();
  clock.Advance(12.5);
  EXPECT_DOUBLE_EQ(clock.Now().SecondsSince(before), 12.5);
  // Set may move the clock backwards, and SecondsSince then goes negative instead of stopping at
  // zero.
  clock.Set(At(2026, 12, 21, 0, 0, 0));
  EXPECT_LT(clock.Now().SecondsSince(before), 0.0);
}

TEST(DateTimeRange, SumsStopAtTheEndsOfTheRangeAndTheEndsWriteTextThatReadsBack) {
  const DateTime now = At(2026, 12, 22, 18, 35, 48);
  struct Case {
    double seconds;
    DateTime expected;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // 9.3e12 seconds would be 9.3e18 microseconds, just past what 64 bits hold, so the limit must
  // apply before the conversion to an integer. NaN leaves the time unchanged. The hundred years of
  // 365 days skip 24 leap days (2100 has none), hence 28 November instead of 22 December.
  const std::vector<Case> cases = {
      {1e300, DateTime::Max()},   {inf, DateTime::Max()},     {9.3e12, DateTime::Max()},
      {-1e300, DateTime::Min()},  {-inf, DateTime::Min()},    {std::nan(""), now},
      {3153600000.0, At(2126, 11, 28, 18, 35, 48)},  // a hundred years of 365 days
  };
  for (const Case& c : cases) EXPECT_EQ(now.Plus(c.seconds), c.expected) << c.seconds;
  EXPECT_EQ(DateTime::Max().Plus(1.0), DateTime::Max());
  EXPECT_EQ(DateTime::Min().Plus(-1.0), DateTime::Min());
  EXPECT_EQ(DateTime::Max(), At(9999, 12, 31, 23, 59, 59, 999999));
  EXPECT_EQ(DateTime::Min(), At(1, 1, 1, 0, 0, 0));
  // A date-time made from any whole count of seconds stays within the range too.
  EXPECT_EQ(DateTime::FromSeconds(std::numeric_limits<std::int64_t>::max()), DateTime::Max());
  EXPECT_EQ(DateTime::FromSeconds(std::numeric_limits<std::int64_t>::min()), DateTime::Min());
  // The distance between the ends and beyond them is finite.
  EXPECT_GT(DateTime{std::numeric_limits<std::int64_t>::max()}.SecondsSince(DateTime{std::numeric_limits<std::int64_t>::min()}), 0.0);

  // The stored exit time written at the latest moment is read back by the next start.
  for (const DateTime end : {DateTime::Max(), DateTime::Min()}) {
    const std::string text = FormatDateTimeText(end);
    ASSERT_TRUE(ParseDateTimeText(text)) << text;
    EXPECT_EQ(ParseDateTimeText(text)->Seconds(), end.Seconds()) << text;
  }
  FakeClock clock(now);
  clock.Advance(1e300);
  clock.Advance(1e300);
  EXPECT_EQ(clock.Now(), DateTime::Max());
  // The braces build a value far below the range without any check, so it is Set that must bring
  // it up to Min.
  clock.Set(DateTime{std::numeric_limits<std::int64_t>::min()});
  EXPECT_EQ(clock.Now(), DateTime::Min());
}

TEST(SystemClock, RunsForwardAndKeepsTheZoneOffsetOfItsStart) {
  // A zone nine hours east of UTC, given as a rule so that no zone database is needed.
  const char* saved = std::getenv("TZ");
  // Copied because setenv may invalidate the pointer that getenv returned. Afterwards saved is
  // only tested for null, which tells an unset variable from an empty one.
  const std::string previousZone = saved ? saved : "";
  ::setenv("TZ", "XST-9", 1);
  ::tzset();
  // Must be constructed while the zone is in force, since the offset is taken here; the old zone
  // is restored before the first reading. POSIX counts offsets west of UTC as positive, so -9 lies
  // east.
  SystemClock clock;
  if (saved) {
    ::setenv("TZ", previousZone.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();

  constexpr std::int64_t kNineHours = 9 * 3600 * 1'000'000LL;
  DateTime previous = clock.Now();
  for (int i = 0; i < 1000; ++i) {
    // UTC is read first, so the local reading is never the earlier one and the difference cannot
    // fall below nine hours. The upper bound leaves a minute for a pause between the two calls.
    const DateTime utc = clock.UtcNow();
    const DateTime current = clock.Now();
    EXPECT_GE(current, previous);
    // The local reading is the UTC reading plus the offset taken at the start, however the zone changes later.
    EXPECT_GE(current.micros - utc.micros, kNineHours);
    EXPECT_LT(current.micros - utc.micros, kNineHours + 60 * 1'000'000LL);
    previous = current;
  }
}

}  // namespace
}  // namespace anvil
