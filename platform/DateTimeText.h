#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Clock.h"

namespace anvil {

// The general date and time text of the game's culture, "M/d/yyyy h:mm:ss tt" ("12/22/2026 6:35:48 PM");
// fractions of a second are dropped. Used for every date-time the game stores as text ("ET", "SpEnT").
std::string FormatDateTimeText(DateTime time);

// Reads a general date and time text back to the second. Accepts one or two digits for month, day, hour,
// minute and second, "AM"/"PM" in any case, or a 24-hour time without them; surrounding spaces are ignored.
// Anything else, or an impossible date ("2/30/2026"), gives nullopt.
std::optional<DateTime> ParseDateTimeText(std::string_view text);

// ISO 8601 text "yyyy-MM-ddTHH:mm:ss" with microseconds when there are any (log lines, `anvil-cli` state).
std::string FormatIso8601(DateTime time);

// Reads "yyyy-MM-dd", "yyyy-MM-ddTHH:mm", "yyyy-MM-ddTHH:mm:ss" with an optional fraction of up to six
// digits and an optional trailing "Z" (a space may stand for "T"); the `anvil-cli --now` option uses it.
std::optional<DateTime> ParseIso8601(std::string_view text);

}  // namespace anvil
