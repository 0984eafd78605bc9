#include "board/BigNumberText.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace anvil {
namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

struct FormatCase {
    double value;
    const char* text;
};

TEST(BigNumberText, UnitTableHoldsSingleLettersThenThreeRunsOfPairs) {
    const std::vector<std::pair<int, const char*>> cases = {
        {0, ""},    {1, "A"},   {2, "B"},   {26, "Z"},   {27, "AA"},  {28, "AB"},  {52, "AZ"},
        {53, "BA"}, {78, "BZ"}, {79, "CA"}, {100, "CV"}, {102, "CX"}, {103, "CY"}, {104, "CZ"},
        {-1, ""},   {105, ""},
    };
    for (const auto& [index, name] : cases) EXPECT_EQ(BigNumberUnitName(index), name) << index;

    std::vector<std::string_view> seen;
    for (int i = 1; i < BIG_NUMBER_UNIT_COUNT; ++i) {
        const std::string_view name = BigNumberUnitName(i);
        ASSERT_FALSE(name.empty()) << i;
        for (const auto& other : seen) EXPECT_NE(name, other) << i;
        seen.push_back(name);
    }
}

TEST(BigNumberText, FormatsExamplesAndEdges) {
    const std::vector<FormatCase> cases = {
        {999, "999"},
        {1234, "1.23 A"},
        {1235.9, "1.23 A"},  // 1.2359 -> 1.236, cut to 1.23
        {1999.6, "2.00 A"},
        {56780000, "56.78 B"},
        {2.5e81, "2.50 AA"},
        {0, "0"},
        {-5, "-5"},
        {999.6, "1000"},        // rounded, still no unit
        {999999.6, "1000.00 A"},  // rounding to three decimals carries before the cut
        {1500, "1.50 A"},
        {2000000, "2.00 B"},
        {1000, "1.00 A"},
        {999999, "999.99 A"},
        {1e6, "1.00 B"},
        {1e78, "1.00 Z"},
        {1e80, "100.00 Z"},
        {1e159, "1.00 BA"},
        {1e237, "1.00 CA"},
        {1e300, "1.00 CV"},
        {9.9999e302, "999.99 CV"},  // the coin cap
        {DBL_MAX, "179.76 CX"},
        {123.456, "123"},
        {-1234.5, "-1.23 A"},  // a negative value reads as its size with a minus sign
    };
    for (const auto& c : cases) EXPECT_EQ(FormatBigNumber(c.value), c.text) << c.value;
}

TEST(BigNumberText, WholeNumbersRoundHalvesAwayFromZero) {
    const std::vector<FormatCase> cases = {
        {0.5, "1"},    {1.5, "2"},      {2.5, "3"},  {999.5, "1000"}, {-0.5, "-1"},
        {-2.5, "-3"},  {0.4999, "0"},   {0.4, "0"},  {-0.4, "0"},     {-0.0, "0"},
        {1e-300, "0"}, {DBL_MIN, "0"},  {4.9e-324, "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatBigNumber(c.value), c.text) << c.value;
}

TEST(BigNumberText, MantissaRoundsOnFifteenSignificantDigits) {
    // 1999.5 / 1000 is stored just below 1.9995; taken to 15 digits it is exactly the half and
    // rounds up, as the decimal reading of the value suggests.
    const std::vector<FormatCase> cases = {
        {1999.5, "2.00 A"},
        {1999.4, "1.99 A"},
        {1000.5, "1.00 A"},
        {1009.5, "1.01 A"},
        {999999.5, "1000.00 A"},
        {999999.4, "999.99 A"},
        {-1e20, "-100.00 F"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatBigNumber(c.value), c.text) << c.value;
}

TEST(BigNumberText, NonFiniteAndHugeNegativeValuesGiveDocumentedTexts) {
    EXPECT_EQ(FormatBigNumber(std::numeric_limits<double>::quiet_NaN()), "NaN");
    EXPECT_EQ(FormatBigNumber(INF), "Infinity");
    EXPECT_EQ(FormatBigNumber(-INF), "-Infinity");

    // A huge negative value is as short as its size: never hundreds of digits on a label.
    EXPECT_EQ(FormatBigNumber(-1e300), "-1.00 CV");
    EXPECT_EQ(FormatBigNumber(-DBL_MAX), "-179.76 CX");
    EXPECT_EQ(FormatBigNumber(-999.4), "-999");
    EXPECT_EQ(FormatBigNumber(-999.6), "-1000");
}

struct ParseCase {
    const char* text;
    bool newSaved;
    double value;
};

TEST(BigNumberText, ParsesCloudAmounts) {
    const std::vector<ParseCase> cases = {
        {"512_", true, 512},
        {"512_", false, 512},
        {"12.5_", true, 12.5},
        {"-5_", true, -5},
        {"0_", true, 0},
        {"7_junk after", true, 7},  // only the text before the first "_" counts
        {"1.23 A", true, 1230},
        {"1.23 A", false, 1230},
        {"-1.5 A", true, -1500},
        {"56.78 B", true, 56.78e6},
        {"7.5 AC", true, 7.5e87},
        {"4.56 AB", true, 4.56e84},
        {"4.56 BB", false, 4.56e84},
        {"4.56 BB", true, 4.56e162},  // the current list reads BB as the 28th pair
        {"4.56 AB", false, 0},        // not a doubled letter
        {"2.50 AA", false, 2.5e81},
        {"1.00 CV", true, 1e300},
        {"1.79 CX", true, 1.79e306},
        {"0.001 CY", true, 1e306},    // 1000^103 alone would overflow
        {"1 CY", true, DBL_MAX},      // past the double range: the largest double, never infinity
        {"-1 CY", true, -DBL_MAX},
        {"3 ABC", true, 3000},        // other suffix lengths read single letters
        {"1E2 A", true, 1e5},
        {"1E2 X", true, 1e17},        // letters are searched anywhere: the "E" of the mantissa wins
        {"1.5 CZ", true, 0},          // never produced, not in the list
        {"1.5 a", true, 0},
        {"1.5 ??", true, 0},
        {"1.5 12", true, 0},
        {"5 ", true, 0},
    };
    for (const auto& c : cases) {
        const double got = ParseCloudAmount(c.text, c.newSaved);
        if (c.value == 0 || std::isinf(c.value)) {
            EXPECT_EQ(got, c.value) << c.text;
        } else {
            EXPECT_NEAR(got, c.value, std::fabs(c.value) * 1e-12) << c.text;
        }
    }
}

TEST(BigNumberText, GarbageParsesToZero) {
    const std::vector<const char*> texts = {
        "",      " ",     "_",       "abc_",  "1.2.3_", "12abc_", "+-5_",  "nan_",   "inf_",
        "NaN_",  "-Infinity_", "1e400_", "1.23A", "512",  "garbage", "x A", " 1.23 A", "1.23  A",
        "1,5 A", "A",     "AA BB",  "--1 A",
    };
    for (const char* text : texts) {
        EXPECT_EQ(ParseCloudAmount(text, true), 0.0) << '"' << text << '"';
        EXPECT_EQ(ParseCloudAmount(text, false), 0.0) << '"' << text << '"';
    }
    // A text holding a NUL byte is read by its length, not cut at the NUL.
    EXPECT_EQ(ParseCloudAmount(std::string_view("5\0_", 3), true), 0.0);
}

TEST(BigNumberText, EncodesSmallAmountsPlainAndLargeAsShown) {
    EXPECT_EQ(EncodeCloudAmount(999, "999"), "999_");
    EXPECT_EQ(EncodeCloudAmount(512, "512"), "512_");
    EXPECT_EQ(EncodeCloudAmount(12.5, "13"), "12.5_");
    EXPECT_EQ(EncodeCloudAmount(0, "0"), "0_");
    EXPECT_EQ(EncodeCloudAmount(-5, "-5"), "-5_");
    EXPECT_EQ(EncodeCloudAmount(999.9999, "1000"), "999.9999_");
    EXPECT_EQ(EncodeCloudAmount(-INF, "-Infinity"), "-Infinity_");
    EXPECT_EQ(EncodeCloudAmount(1000, "1.00 A"), "1.00 A");
    EXPECT_EQ(EncodeCloudAmount(1234, "1.23 A"), "1.23 A");
    EXPECT_EQ(EncodeCloudAmount(std::numeric_limits<double>::quiet_NaN(), "NaN"), "NaN");
}

TEST(BigNumberText, SmallAmountsSurviveTheCloudExactly) {
    std::mt19937_64 rng(20240601);
    std::uniform_real_distribution<double> amount(-1000.0, 1000.0);
    for (int i = 0; i < 20000; ++i) {
        const double x = i % 2 == 0 ? amount(rng) : std::floor(amount(rng));
        const std::string text = EncodeCloudAmount(x, "unused");
        ASSERT_EQ(ParseCloudAmount(text, true), x) << text;
        ASSERT_EQ(ParseCloudAmount(text, false), x) << text;
    }
}

TEST(BigNumberText, ShownTextReadsBackWithinTheDroppedDigit) {
    // The shown mantissa keeps two decimals after rounding to three, so it lies within
    // (-0.0095, +0.0005] units of the true mantissa: under 1 % of a value, far less for large
    // mantissas.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> exponent(3.0, 300.0);
    for (int i = 0; i < 20000; ++i) {
        const double x = std::pow(10.0, exponent(rng));
        const std::string text = FormatBigNumber(x);
        const double back = ParseCloudAmount(text, true);
        const double unit = std::pow(1000.0, std::floor(std::log10(x) / 3));
        ASSERT_LE(back - x, 0.0005 * unit * (1 + 1e-9)) << x << " -> " << text;
        ASSERT_GE(back - x, -0.0095 * unit * (1 + 1e-9)) << x << " -> " << text;
        ASSERT_LT(std::fabs(back - x), 0.01 * x) << x << " -> " << text;
        ASSERT_EQ(EncodeCloudAmount(x, text), text);
    }
}

}  // namespace
}  // namespace anvil
