/*
 * Checks the conversions between numbers and text. Where ANVIL_FLOAT_CHARCONV is set, the portable
 * writer is compared with std::to_chars through Standard(), on chosen values and on random bit
 * patterns that are also read back. The remaining tests do not depend on that switch and compare
 * with fixed tables of texts and values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "platform/NumberText.h"

namespace anvil {
namespace {

// The portable forms stand in for the standard ones where the library lacks them, so on a library that
// has both they must give the same text, byte for byte, and read the same numbers.

#if ANVIL_FLOAT_CHARCONV
template <class T>
std::string Standard(T value) {
  // The shortest form of a double takes at most 24 characters, as in -1.7976931348623157e+308, so
  // 64 is ample room.
  char text[64];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end);
}

// The values sit where the form is easily got wrong: the sign of -0.0, the change between plain
// and exponent notation (100000 becomes 1e+05, being shorter, while 123456 stays plain), integers
// past the exact range, and the smallest and largest numbers of each type.
TEST(NumberText, ShortestTextMatchesTheStandardFormOnChosenValues) {
  const double doubles[] = {0.0, -0.0, 1.0, -1.0, 0.1, 0.2, 1.0 / 3, 100.0, 100000.0, 123456.0, 1e15, 1e16, 1e21, 1e22,
                            1.5e-7, 0.001, 0.0001, 12.5, 9007199254740993.0, 5e-324, 1.7976931348623157e308,
                            2.2250738585072014e-308, 3.14159, 1234567890123.0, 1e-5, 0.5e-3};
  for (const double d : doubles) {
    EXPECT_EQ(portable::ShortestText(d), Standard(d)) << d;
    EXPECT_EQ(ShortestText(d), Standard(d)) << d;
  }
  const float floats[] = {0.0f, 1.0f, 0.1f, 100000.0f, 1e10f, 16777217.0f, 1e-45f, 3.4028235e38f, 0.3f, 1.17549435e-38f};
  for (const float f : floats) EXPECT_EQ(portable::ShortestText(f), Standard(f)) << f;
  const double infinity = std::numeric_limits<double>::infinity();
  EXPECT_EQ(portable::ShortestText(infinity), Standard(infinity));
  EXPECT_EQ(portable::ShortestText(-infinity), Standard(-infinity));
  EXPECT_EQ(portable::ShortestText(std::nan("")), Standard(std::nan("")));
}

TEST(NumberText, ShortestTextMatchesTheStandardFormOnRandomBitPatterns) {
  // The fixed seed gives the same patterns on each run, so a failure can be repeated.
  std::mt19937_64 random(20270104);
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t bits = random();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    // A NaN never equals itself, so the read-back comparison below could not hold for it.
    if (std::isnan(d)) continue;
    ASSERT_EQ(portable::ShortestText(d), Standard(d)) << std::hexfloat << d;
    const auto back = portable::ParseDouble(Standard(d));
    ASSERT_TRUE(back.has_value()) << Standard(d);
    ASSERT_EQ(*back, d) << Standard(d);
    // The low 32 bits of the same pattern serve as the float.
    const auto small = static_cast<std::uint32_t>(bits);
    float f;
    std::memcpy(&f, &small, sizeof f);
    if (std::isnan(f)) continue;
    ASSERT_EQ(portable::ShortestText(f), Standard(f)) << std::hexfloat << f;
  }
}
#endif

// Signs other than a leading minus, spaces, hex and trailing characters are refused. A number too
// large for a double, such as 1e400, is refused too and not turned into infinity, while the word
// inf is read.
TEST(NumberText, ReadingTakesTheGeneralFormAndNothingElse) {
  struct Case {
    const char* text;
    bool reads;
    double value;
  };
  const Case cases[] = {
      {"1", true, 1.0},       {"-2.5", true, -2.5},   {"1e3", true, 1000.0},  {".5", true, 0.5},
      {"1E-2", true, 0.01},   {"inf", true, HUGE_VAL}, {"", false, 0},        {"+1", false, 0},
      {" 1", false, 0},       {"1 ", false, 0},       {"0x10", false, 0},     {"-0x1p3", false, 0},
      {"1e", false, 0},       {"abc", false, 0},      {"-", false, 0},        {"1e400", false, 0},
      {"1,5", false, 0},      {"4.9e-324", true, 4.9e-324},
  };
  for (const Case& c : cases) {
    const auto portable = portable::ParseDouble(c.text);
    const auto chosen = ParseDouble(c.text);
    EXPECT_EQ(portable.has_value(), c.reads) << '"' << c.text << '"';
    EXPECT_EQ(chosen.has_value(), c.reads) << '"' << c.text << '"';
    // The expectations above do not stop the test, so the optional is checked again before it is
    // read.
    if (c.reads && portable) {
      EXPECT_EQ(*portable, c.value) << c.text;
    }
    if (c.reads && chosen) {
      EXPECT_EQ(*chosen, c.value) << c.text;
    }
  }
  // 1e39 fits a double but lies above the largest float, about 3.4e38.
  EXPECT_FALSE(portable::ParseFloat("1e39").has_value());
  EXPECT_EQ(portable::ParseFloat("0.1"), 0.1f);
}

TEST(NumberText, ScientificTextKeepsTheDigitsAsked) {
  // WriteScientific returns the end of what it wrote, and that pointer closes the string.
  const auto text = [](double value, int decimals) {
    char room[64];
    return std::string(room, WriteScientific(room, room + sizeof room, value, decimals));
  };
  EXPECT_EQ(text(123456.0, 2), "1.23e+05");
  // Rounding carries into the exponent: 9.99999 becomes 10.00 at two decimals, hence 1.00e+01.
  EXPECT_EQ(text(9.99999, 2), "1.00e+01");
  EXPECT_EQ(text(1.0 / 3, 14), "3.33333333333333e-01");
}

}  // namespace
}  // namespace anvil
