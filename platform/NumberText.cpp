#include "platform/NumberText.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>

namespace anvil {

namespace {

// "[-]d[.ddd]e(+|-)XX" from printf, split into its sign, its digits without the point and its exponent.
struct Scientific {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

Scientific Split(const char* text) {
  Scientific out;
  const char* p = text;
  if (*p == '-') {
    out.negative = true;
    ++p;
  }
  for (; *p != 'e'; ++p) {
    if (*p != '.') out.digits += *p;
  }
  out.exponent = std::atoi(p + 1);
  return out;
}

// The shorter of the plain and the exponent forms of `digits` x 10^exponent (plain on a tie), as
// std::to_chars chooses. A whole number written plain shows all its exact digits, as printf's "%.0f"
// does, rather than the shortest digits padded with zeros: the two are as long.
std::string Shortest(const Scientific& s, double value) {
  const std::string sign = s.negative ? "-" : "";
  const int n = static_cast<int>(s.digits.size());
  std::string plain;
  if (s.exponent >= 0) {
    if (n <= s.exponent + 1) {
      char whole[400];
      std::snprintf(whole, sizeof whole, "%.0f", std::fabs(value));
      plain = whole;
    } else {
      plain = s.digits.substr(0, static_cast<std::size_t>(s.exponent + 1)) + "." +
              s.digits.substr(static_cast<std::size_t>(s.exponent + 1));
    }
  } else {
    plain = "0." + std::string(static_cast<std::size_t>(-s.exponent - 1), '0') + s.digits;
  }
  std::string exp = s.digits.substr(0, 1);
  if (n > 1) exp += "." + s.digits.substr(1);
  char tail[16];
  std::snprintf(tail, sizeof tail, "e%c%02d", s.exponent < 0 ? '-' : '+', std::abs(s.exponent));
  exp += tail;
  return sign + (exp.size() < plain.size() ? exp : plain);
}

template <class T>
std::optional<T> ReadBack(const char* text, char** end) {
  errno = 0;
  T value;
  if constexpr (std::is_same_v<T, float>) {
    value = std::strtof(text, end);
  } else {
    value = std::strtod(text, end);
  }
  // Out of range is an overflow to infinity or an underflow to zero; a tiny number that still reads
  // as a subnormal value is kept, as the standard reader keeps it.
  if (errno == ERANGE && (std::isinf(value) || value == T(0))) return std::nullopt;
  return value;
}

template <class T>
std::string PortableShortest(T value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (value == T(0)) return std::signbit(value) ? "-0" : "0";
  constexpr int kMaxDigits = std::is_same_v<T, float> ? 9 : 17;
  char text[48];
  for (int digits = 1; digits <= kMaxDigits; ++digits) {
    std::snprintf(text, sizeof text, "%.*e", digits - 1, static_cast<double>(value));
    char* end = nullptr;
    const auto back = ReadBack<T>(text, &end);
    if (back && *back == value) break;
  }
  return Shortest(Split(text), static_cast<double>(value));
}

template <class T>
std::optional<T> PortableParse(std::string_view text) {
  if (text.empty() || text.size() > 1024) return std::nullopt;
  std::size_t i = text[0] == '-' ? 1 : 0;
  if (i >= text.size()) return std::nullopt;
  const char first = text[i];
  // The C reader also takes spaces, a "+", and hexadecimal; the general format takes none of them.
  const bool digitOrPoint = (first >= '0' && first <= '9') || first == '.';
  const bool word = first == 'i' || first == 'I' || first == 'n' || first == 'N';
  if (!digitOrPoint && !word) return std::nullopt;
  if (first == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) return std::nullopt;
  const std::string copy(text);
  char* end = nullptr;
  const auto value = ReadBack<T>(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size()) return std::nullopt;
  return value;
}

#if ANVIL_FLOAT_CHARCONV
template <class T>
std::string StandardShortest(T value) {
  char text[64];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end);
}

template <class T>
std::optional<T> StandardParse(std::string_view text) {
  T value{};
  const char* last = text.data() + text.size();
  const auto [end, ec] = std::from_chars(text.data(), last, value);
  if (ec != std::errc() || end != last) return std::nullopt;
  return value;
}
#endif

}  // namespace

namespace portable {
std::string ShortestText(double value) { return PortableShortest(value); }
std::string ShortestText(float value) { return PortableShortest(value); }
std::optional<double> ParseDouble(std::string_view text) { return PortableParse<double>(text); }
std::optional<float> ParseFloat(std::string_view text) { return PortableParse<float>(text); }
}  // namespace portable

#if ANVIL_FLOAT_CHARCONV
std::string ShortestText(double value) { return StandardShortest(value); }
std::string ShortestText(float value) { return StandardShortest(value); }
std::optional<double> ParseDouble(std::string_view text) { return StandardParse<double>(text); }
std::optional<float> ParseFloat(std::string_view text) { return StandardParse<float>(text); }
#else
std::string ShortestText(double value) { return portable::ShortestText(value); }
std::string ShortestText(float value) { return portable::ShortestText(value); }
std::optional<double> ParseDouble(std::string_view text) { return portable::ParseDouble(text); }
std::optional<float> ParseFloat(std::string_view text) { return portable::ParseFloat(text); }
#endif

char* WriteScientific(char* first, char* last, double value, int decimals) {
#if ANVIL_FLOAT_CHARCONV
  return std::to_chars(first, last, value, std::chars_format::scientific, decimals).ptr;
#else
  const int n = std::snprintf(first, static_cast<std::size_t>(last - first), "%.*e", decimals, value);
  return n > 0 && n < last - first ? first + n : first;
#endif
}

}  // namespace anvil
