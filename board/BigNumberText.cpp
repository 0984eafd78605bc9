#include "board/BigNumberText.h"
#include "platform/ParseNumber.h"

#include <array>
#include <charconv>
#include <climits>
#include <cfloat>
#include <cmath>
#include <cstddef>

namespace anvil {
namespace {

struct UnitTable {
    char names[BIG_NUMBER_UNIT_COUNT][2];
    unsigned char lengths[BIG_NUMBER_UNIT_COUNT];
};

constexpr UnitTable MakeUnitTable() {
    UnitTable table{};
    for (int i = 1; i <= 26; ++i) {
        table.names[i][0] = static_cast<char>('A' + i - 1);
        table.lengths[i] = 1;
    }
    for (int i = 27; i < BIG_NUMBER_UNIT_COUNT; ++i) {
        const int pair = i - 27;
        table.names[i][0] = static_cast<char>('A' + pair / 26);
        table.names[i][1] = static_cast<char>('A' + pair % 26);
        table.lengths[i] = 2;
    }
    return table;
}

constexpr UnitTable UNITS = MakeUnitTable();
static_assert(UNITS.names[26][0] == 'Z' && UNITS.lengths[26] == 1);
static_assert(UNITS.names[27][0] == 'A' && UNITS.names[27][1] == 'A' && UNITS.lengths[27] == 2);
static_assert(UNITS.names[104][0] == 'C' && UNITS.names[104][1] == 'Z');

// 1000^i as correctly rounded literals; 1000^102 is the last power below the largest double.
constexpr double POW1000[] = {
    1e0, 1e3, 1e6, 1e9, 1e12, 1e15, 1e18, 1e21, 1e24,
    1e27, 1e30, 1e33, 1e36, 1e39, 1e42, 1e45, 1e48, 1e51,
    1e54, 1e57, 1e60, 1e63, 1e66, 1e69, 1e72, 1e75, 1e78,
    1e81, 1e84, 1e87, 1e90, 1e93, 1e96, 1e99, 1e102, 1e105,
    1e108, 1e111, 1e114, 1e117, 1e120, 1e123, 1e126, 1e129, 1e132,
    1e135, 1e138, 1e141, 1e144, 1e147, 1e150, 1e153, 1e156, 1e159,
    1e162, 1e165, 1e168, 1e171, 1e174, 1e177, 1e180, 1e183, 1e186,
    1e189, 1e192, 1e195, 1e198, 1e201, 1e204, 1e207, 1e210, 1e213,
    1e216, 1e219, 1e222, 1e225, 1e228, 1e231, 1e234, 1e237, 1e240,
    1e243, 1e246, 1e249, 1e252, 1e255, 1e258, 1e261, 1e264, 1e267,
    1e270, 1e273, 1e276, 1e279, 1e282, 1e285, 1e288, 1e291, 1e294,
    1e297, 1e300, 1e303, 1e306,
};
constexpr int POW1000_COUNT = static_cast<int>(std::size(POW1000));
static_assert(POW1000_COUNT == 103);

constexpr int SIGNIFICANT = 15;

// Writes a (finite, >= 0) with exactly `decimals` decimals: taken to 15 significant digits, then
// rounded half away from zero at the last kept place. Returns the end of the text; *isZero tells
// whether the rounded value is zero, so the caller can leave out a sign.
char* WriteRounded(char* out, double a, int decimals, bool* isZero) {
    // digits[0] is a carry slot; digits[1..15] hold the significant digits, digits[1] at 10^exp10.
    char digits[SIGNIFICANT + 1] = {};
    int exp10 = 0;
    int count = 0;  // significant digits kept after rounding, counted from digits[1]
    if (a > 0.0) {
        char sci[32];
        // "d.dddddddddddddde+XXX": 15 significant digits, correctly rounded.
        char* const sciEnd = WriteScientific(sci, sci + sizeof sci, a, SIGNIFICANT - 1);
        digits[1] = static_cast<char>(sci[0] - '0');
        for (int i = 1; i < SIGNIFICANT; ++i) digits[i + 1] = static_cast<char>(sci[i + 1] - '0');
        const char* p = sci + SIGNIFICANT + 2;  // just past 'e'
        const bool negativeExp = *p == '-';
        int x = 0;
        for (++p; p < sciEnd; ++p) x = x * 10 + (*p - '0');
        exp10 = negativeExp ? -x : x;

        const int keep = exp10 + decimals + 1;  // digits at places 10^exp10 .. 10^-decimals
        if (keep >= SIGNIFICANT) {
            count = SIGNIFICANT;
        } else if (keep >= 0) {
            count = keep;
            if (digits[keep + 1] >= 5) {
                int i = keep;
                while (i >= 1 && digits[i] == 9) digits[i--] = 0;
                if (i >= 1) {
                    ++digits[i];
                } else {
                    // Carried past the first digit: the value is 1 followed by `keep` zeros.
                    digits[1] = 1;
                    for (int j = 2; j <= keep + 1; ++j) digits[j] = 0;
                    ++exp10;
                    count = keep + 1;
                }
            }
        }
    }
    *isZero = count == 0;

    char* o = out;
    auto digitAt = [&](int place) -> char {
        const int index = exp10 - place;  // 0-based into the significant digits
        return static_cast<char>('0' + (index >= 0 && index < count ? digits[index + 1] : 0));
    };
    if (count == 0 || exp10 < 0) {
        *o++ = '0';
    } else {
        for (int place = exp10; place >= 0; --place) *o++ = digitAt(place);
    }
    if (decimals > 0) {
        *o++ = '.';
        for (int place = -1; place >= -decimals; --place) *o++ = count == 0 ? '0' : digitAt(place);
    }
    return o;
}

// Reads a whole decimal text ("512", "-1.5", " 12.5 ", "1e-7"); false for anything else,
// including texts with trailing garbage and non-finite values.
bool ParseDecimal(std::string_view text, double* value) {
    const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isSpace(text[begin])) ++begin;
    while (end > begin && isSpace(text[end - 1])) --end;
    if (begin < end && text[begin] == '+') {
        ++begin;
        if (begin < end && text[begin] == '-') return false;
    }
    if (begin == end) return false;
    const char* first = text.data() + begin;
    const char* last = text.data() + end;
    const std::optional<double> parsed = ParseNumber<double>(std::string_view(first, static_cast<size_t>(last - first)));
    if (!parsed || !std::isfinite(*parsed)) return false;
    *value = *parsed;
    return true;
}

// mantissa × 1000^exponent, split so that a small mantissa with a unit past the double range of
// 1000^exponent alone still gives a finite value when the product fits; a product past the range stops
// at the largest double of its sign.
double ScaleByThousands(double mantissa, int exponent) {
    const double scaled = exponent < POW1000_COUNT
                              ? mantissa * POW1000[exponent]
                              : mantissa * POW1000[POW1000_COUNT - 1] * POW1000[exponent - (POW1000_COUNT - 1)];
    if (std::isinf(scaled)) return std::copysign(DBL_MAX, scaled);
    return scaled;
}

}  // namespace

std::string_view BigNumberUnitName(int index) {
    if (index < 0 || index >= BIG_NUMBER_UNIT_COUNT) return {};
    return {UNITS.names[index], UNITS.lengths[index]};
}

std::string FormatPercent(double percent) {
  if (!std::isfinite(percent) || std::fabs(percent) >= 1e6) return FormatBigNumber(percent);
  const long long whole = std::llround(percent);
  std::string digits = std::to_string(whole < 0 ? -whole : whole);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
  return (whole < 0 ? "-" : "") + digits;
}

std::string FormatBigNumber(double data) {
    if (std::isnan(data)) return "NaN";
    if (std::isinf(data)) return data > 0 ? "Infinity" : "-Infinity";

    // A negative amount is written as its size with a minus sign, unit and all, so that no text is longer
    // than the largest positive one ("-1.00 CV", not 301 digits).
    if (data <= -1000.0) return "-" + FormatBigNumber(-data);

    // Whole-number decimal logarithm, truncated toward zero: negative values (NaN logarithm) give 0,
    // zero (logarithm minus infinity) the most negative integer.
    const double lg = std::log10(data);
    int e = 0;
    if (std::isnan(lg)) {
        e = 0;
    } else if (std::isinf(lg)) {
        e = INT_MIN;
    } else {
        e = static_cast<int>(lg);
    }

    // Below this point every value is under 1000 in size: a sign and four digits at most.
    char buf[32];
    bool isZero = false;
    if (e < 3) {
        char* digitsStart = buf + 1;
        char* end = WriteRounded(digitsStart, std::fabs(data), 0, &isZero);
        if (data < 0 && !isZero) {
            buf[0] = '-';
            return std::string(buf, end);
        }
        return std::string(digitsStart, end);
    }

    const int k = e / 3;
    if (k >= BIG_NUMBER_UNIT_COUNT || k >= POW1000_COUNT) return "Infinity";
    const double v = data / POW1000[k];
    char* end = WriteRounded(buf, v, 3, &isZero);
    --end;  // the third decimal only served the rounding
    *end++ = ' ';
    for (int i = 0; i < UNITS.lengths[k]; ++i) *end++ = UNITS.names[k][i];
    return std::string(buf, end);
}

double ParseCloudAmount(std::string_view text, bool newSaved) {
    const std::size_t underscore = text.find('_');
    if (underscore != std::string_view::npos) {
        double plain = 0.0;
        return ParseDecimal(text.substr(0, underscore), &plain) ? plain : 0.0;
    }

    const std::size_t space = text.find(' ');
    if (space == std::string_view::npos) return 0.0;
    double mantissa = 0.0;
    if (!ParseDecimal(text.substr(0, space), &mantissa)) return 0.0;

    const std::size_t suffixLength = text.size() - space - 1;
    int exponent = 0;
    if (suffixLength == 2) {
        if (newSaved) {
            for (int i = 27; i < BIG_NUMBER_UNIT_COUNT - 1; ++i) {
                if (text.find(BigNumberUnitName(i)) != std::string_view::npos) {
                    exponent = i;
                    break;
                }
            }
        } else {
            for (int i = 0; i < 26; ++i) {
                const char doubled[2] = {static_cast<char>('A' + i), static_cast<char>('A' + i)};
                if (text.find(std::string_view(doubled, 2)) != std::string_view::npos) {
                    exponent = 27 + i;
                    break;
                }
            }
        }
    } else {
        for (int i = 1; i <= 26; ++i) {
            if (text.find(UNITS.names[i][0]) != std::string_view::npos) {
                exponent = i;
                break;
            }
        }
    }
    if (exponent == 0) return 0.0;
    return ScaleByThousands(mantissa, exponent);
}

std::string EncodeCloudAmount(double value, const std::string& shownText) {
    if (!(value < 1000.0)) return shownText;
    if (std::isinf(value)) return "-Infinity_";
    return ShortestText(value) + "_";
}

std::string ExactAmountText(double value) {
    return ShortestText(value);
}

std::optional<double> ReadExactAmount(std::string_view text) {
    const std::optional<double> value = ParseDouble(text);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

}  // namespace anvil
