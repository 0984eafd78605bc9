#pragma once
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

// Whether the standard library converts floating-point numbers itself (std::to_chars and std::from_chars
// for double and float). Older libraries, such as the browser build's, convert only integers; there the
// portable forms below do the same work through the C library.
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
#define ANVIL_FLOAT_CHARCONV 1
#else
#define ANVIL_FLOAT_CHARCONV 0
#endif

namespace anvil {

// The shortest decimal text that reads back as the same number, in the form std::to_chars gives without
// a format: plain or with an exponent ("1e+20"), whichever is shorter, plain on a tie; "inf", "-inf",
// "nan" and "-0" as they are.
std::string ShortestText(double value);
std::string ShortestText(float value);
// printf's "%.*e" into [first, last): one digit, then `decimals` digits after the point, correctly
// rounded, then "e+XX". Returns the end of the text; the room must hold it.
char* WriteScientific(char* first, char* last, double value, int decimals);

// Reads a floating number that fills the whole text, in the general format std::from_chars reads (no
// sign "+", no spaces, no hexadecimal); nullopt for anything else or a number out of the type's range.
std::optional<double> ParseDouble(std::string_view text);
std::optional<float> ParseFloat(std::string_view text);

namespace portable {
// The forms above through the C library (snprintf and strtod in the "C" locale), for a standard library
// without floating-point charconv. Always built, so tests hold them to the standard forms.
std::string ShortestText(double value);
std::string ShortestText(float value);
std::optional<double> ParseDouble(std::string_view text);
std::optional<float> ParseFloat(std::string_view text);
}  // namespace portable

}  // namespace anvil
