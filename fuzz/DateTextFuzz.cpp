// The date-time texts the save keeps ("ET", "SpEnT") and the ISO form of --now: any text parses to a
// date-time within years 1..9999 or to nothing; what parses writes back to a text that parses the same.
#include "fuzz/FuzzSupport.h"
#include "platform/DateTimeText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace anvil;
  const std::string_view text = fuzz::Text(data, size);
  if (auto t = ParseDateTimeText(text)) {
    fuzz::Require(*t >= DateTime::Min() && *t <= DateTime::Max(), "a parsed date is in range");
    fuzz::Require(ParseDateTimeText(FormatDateTimeText(*t)) == *t, "the general text round-trips");
  }
  if (auto t = ParseIso8601(text)) {
    fuzz::Require(*t >= DateTime::Min() && *t <= DateTime::Max(), "a parsed date is in range");
    fuzz::Require(ParseIso8601(FormatIso8601(*t)) == *t, "the ISO text round-trips");
    // Every sum stays in range, whatever the distance.
    for (const double s : {1e300, -1e300, 86400.0 * 365 * 20000}) {
      const DateTime moved = t->Plus(s);
      fuzz::Require(moved >= DateTime::Min() && moved <= DateTime::Max(), "a sum stays in range");
      fuzz::Require(ParseDateTimeText(FormatDateTimeText(moved)).has_value(), "a moved date writes readable text");
    }
  }
  return 0;
}
