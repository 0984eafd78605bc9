#pragma once

// The big-number text: how counts, prices and damage are written on screen, and how coin and
// diamond amounts travel through the cloud save.
//
// Display form. A value whose whole-number decimal logarithm is below 3 is written as a whole
// number; anything larger as a mantissa with two decimals, a space and a unit name, each unit 1000
// times the previous one ("1.23 A" is 1230, "2.50 AA" is 2.5e81). The mantissa is rounded to three
// decimals first and the last digit is then dropped, so 1235.9 reads "1.23 A" and 999,999.6 reads
// "1000.00 A".
//
// Rounding. A value is first taken to 15 significant decimal digits and then rounded half away from
// zero at the place being kept: 0.5 -> "1", 2.5 -> "3", -0.5 -> "-1", 999.6 -> "1000", and
// 1999.5 -> "2.00 A" even though the double nearest 1.9995 lies just below the half. Text is always
// written with "." as the decimal point, whatever the locale.
//
// Texts that are not a mantissa and unit:
// - values that round to zero, including -0 and tiny negatives, give "0" (never "-0");
// - negative values are written as their size with a minus sign (-5 -> "-5", -1234.5 -> "-1.23 A",
//   -1e300 -> "-1.00 CV"), so no text is longer than "-999.99 CX";
// - NaN gives "NaN", +infinity "Infinity", -infinity "-Infinity";
// - a finite double never needs a unit past "CX" (index 102); should a unit index ever fall outside
//   the table anyway, the text is "Infinity" rather than a read past the table.

#include <optional>
#include <string>
#include <string_view>

namespace anvil {

// Number of unit names; the name at index i stands for 1000^i.
inline constexpr int BIG_NUMBER_UNIT_COUNT = 105;

// Unit name at index 0..104: "" (0), "A".."Z" (1..26), "AA".."AZ", "BA".."BZ", "CA".."CZ"; "" outside.
std::string_view BigNumberUnitName(int index);

// Display text of a value (counter, price, damage); called on every refresh of such a text.
std::string FormatBigNumber(double data);
// Display text of a percentage: whole, with thousands grouped ("1,100"), below a million; the big-number
// text above, where a unit letter next to "%" cannot be misread as a smaller figure.
std::string FormatPercent(double percent);

// Amount decoded from a cloud-save currency text ("512_" or "1.23 A"); newSaved selects the current
// two-letter unit names ("AA".."CY") over the earlier doubled letters ("AA","BB".."ZZ"). Called when a
// cloud save is applied. Unknown units, unparsable mantissas and texts without a space or "_" give 0;
// the unit letters are searched anywhere in the text, first match in list order wins. Amounts past
// the double range give the largest double of their sign, never infinity.
double ParseCloudAmount(std::string_view text, bool newSaved);

// Cloud-save currency text of an amount: below 1000 the shortest decimal that reads back exactly,
// followed by "_" (512 -> "512_", 12.5 -> "12.5_"); otherwise shownText, the display text on screen.
std::string EncodeCloudAmount(double value, const std::string& shownText);

// The exact text of an amount (the shortest decimal that reads back to the same double), carried in the
// cloud payload beside its three-figure text.
std::string ExactAmountText(double value);

// Reads ExactAmountText back; nullopt for anything but a whole finite decimal.
std::optional<double> ReadExactAmount(std::string_view text);

}  // namespace anvil
