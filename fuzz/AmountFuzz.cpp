// The amount parser and the number text: any text parses to a finite number; any double writes a short
// text; an amount written for the cloud reads back as the amount the text shows.
#include <cmath>
#include <cstring>

#include "board/BigNumberText.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace anvil;
  const std::string_view text = fuzz::Text(data, size);
  for (const bool newSaved : {true, false}) {
    const double value = ParseCloudAmount(text, newSaved);
    fuzz::Require(std::isfinite(value), "a parsed amount is a number");
  }
  if (auto exact = ReadExactAmount(text)) fuzz::Require(std::isfinite(*exact), "an exact amount is a number");
  if (size >= sizeof(double)) {
    double value = 0.0;
    std::memcpy(&value, data, sizeof value);
    const std::string shown = FormatBigNumber(value);
    fuzz::Require(shown.size() <= 11, "the number text is at most 11 characters");
    if (std::isfinite(value)) {
      const std::string cloud = EncodeCloudAmount(value, shown);
      const double back = ParseCloudAmount(cloud, true);
      fuzz::Require(std::isfinite(back), "a cloud amount reads back as a number");
      if (std::fabs(value) < 1000.0) fuzz::Require(back == value, "small amounts travel exactly");
      // From 1000 on the text keeps three figures: the amount read back is within half a unit of the last.
      if (value >= 1000.0) fuzz::Require(std::fabs(back - value) <= value * 0.0101, "large amounts keep three figures");
      fuzz::Require(ReadExactAmount(ExactAmountText(value)) == value, "the exact text reads back exactly");
    }
  }
  return 0;
}
