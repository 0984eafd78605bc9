/*
 * Converts between DateTime values and two text forms, a slash-separated one with a 12-hour clock
 * and ISO 8601. Formatting goes through ToCivil and snprintf. Parsing trims the text, walks it
 * once with a Scanner to fill a CivilTime, and hands that to DateTime::FromCivil. Apart from the
 * hour range checked for AM/PM, the parsers test only the shape of the text, so numeric fields
 * reach FromCivil as they were read.
 */
#include "platform/DateTimeText.h"

#include <cstdio>

namespace anvil {
namespace {

// A cursor over the text being parsed; every read fails softly.
struct Scanner {
  std::string_view text;
  std::size_t pos = 0;

  bool AtEnd() const { return pos == text.size(); }
  bool Take(char c) {
    if (pos < text.size() && text[pos] == c) {
      ++pos;
      return true;
    }
    return false;
  }
  // Reads between `minDigits` and `maxDigits` decimal digits.
  bool Number(int minDigits, int maxDigits, int& out) {
    int value = 0;
    int count = 0;
    // The digit limit also bounds the value: callers ask for at most four digits, so it cannot
    // pass 9999.
    while (pos < text.size() && count < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
      value = value * 10 + (text[pos] - '0');
      ++pos;
      ++count;
    }
    // A longer run of digits than allowed is not a number of this field.
    if (count < minDigits || (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')) return false;
    // Written only on success. After a failure `pos` may already have moved, so callers give up
    // instead of trying another form.
    out = value;
    return true;
  }
};

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string FormatDateTimeText(DateTime time) {
  const CivilTime c = time.ToCivil();
  // Hours 0 and 12 both show as 12, and 13 shows as 1.
  const int hour12 = c.hour % 12 == 0 ? 12 : c.hour % 12;
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%d/%d/%04d %d:%02d:%02d %s", c.month, c.day, c.year, hour12, c.minute,
                c.second, c.hour < 12 ? "AM" : "PM");
  return buffer;
}

std::optional<DateTime> ParseDateTimeText(std::string_view text) {
  Scanner s{Trim(text)};
  CivilTime c;
  if (!s.Number(1, 2, c.month) || !s.Take('/') || !s.Number(1, 2, c.day) || !s.Take('/') ||
      !s.Number(4, 4, c.year) || !s.Take(' ')) {
    return std::nullopt;
  }
  if (!s.Number(1, 2, c.hour) || !s.Take(':') || !s.Number(1, 2, c.minute) || !s.Take(':') ||
      !s.Number(1, 2, c.second)) {
    return std::nullopt;
  }
  if (!s.AtEnd()) {
    // Requiring exactly two characters after the space keeps both index reads below in range.
    if (!s.Take(' ') || s.text.size() - s.pos != 2) return std::nullopt;
    const char first = Upper(s.text[s.pos]);
    if (Upper(s.text[s.pos + 1]) != 'M' || (first != 'A' && first != 'P')) return std::nullopt;
    if (c.hour < 1 || c.hour > 12) return std::nullopt;
    // Taking 12 to 0 first makes both halves of the day work: 12 AM gives 0, 12 PM gives 0 + 12 =
    // 12, 6 PM gives 18.
    c.hour %= 12;
    if (first == 'P') c.hour += 12;
  }
  return DateTime::FromCivil(c);
}

std::string FormatIso8601(DateTime time) {
  const CivilTime c = time.ToCivil();
  char buffer[48];
  if (c.microsecond == 0) {
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute,
                  c.second);
  } else {
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%06d", c.year, c.month, c.day, c.hour,
                  c.minute, c.second, c.microsecond);
  }
  return buffer;
}

std::optional<DateTime> ParseIso8601(std::string_view text) {
  Scanner s{Trim(text)};
  CivilTime c;
  if (!s.Number(4, 4, c.year) || !s.Take('-') || !s.Number(2, 2, c.month) || !s.Take('-') ||
      !s.Number(2, 2, c.day)) {
    return std::nullopt;
  }
  // A date that ends here, or is followed only by "Z", keeps the time fields CivilTime starts
  // with.
  if (!s.AtEnd() && !s.Take('Z')) {
    if (!s.Take('T') && !s.Take(' ')) return std::nullopt;
    if (!s.Number(2, 2, c.hour) || !s.Take(':') || !s.Number(2, 2, c.minute)) return std::nullopt;
    if (s.Take(':')) {
      if (!s.Number(2, 2, c.second)) return std::nullopt;
      if (s.Take('.')) {
        int digits = 0;
        int value = 0;
        while (!s.AtEnd() && s.text[s.pos] >= '0' && s.text[s.pos] <= '9') {
          // The seventh digit fails the parse instead of being rounded away.
          if (++digits > 6) return std::nullopt;
          value = value * 10 + (s.text[s.pos++] - '0');
        }
        if (digits == 0) return std::nullopt;
        // Scales the fraction to microseconds: ".25" reads as 25 with two digits, and four more
        // factors of ten give 250000.
        for (int i = digits; i < 6; ++i) value *= 10;
        c.microsecond = value;
      }
    }
    // The result is ignored because the "Z" is optional; it shifts nothing in the time read.
    s.Take('Z');
  }
  if (!s.AtEnd()) return std::nullopt;
  return DateTime::FromCivil(c);
}

}  // namespace anvil
