/*
 * Maps a device locale to a language number by normalising the code, cutting out its language part
 * and looking that up. Chinese alone also needs the rest of the code, to choose between its two
 * scripts.
 */
#include "ui/Languages.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace anvil {

int LanguageNumberOfDevice(std::string_view code) {
  std::string c(code);
  // Gives one spelling to compare with: "zh_TW" becomes "zh-tw".
  std::transform(c.begin(), c.end(), c.begin(), [](unsigned char ch) { return ch == '_' ? '-' : std::tolower(ch); });
  // Without a '-' the whole code is taken, so "fr" and "fr-fr" both give "fr".
  const std::string language = c.substr(0, c.find('-'));
  // The numbers are indexes into LANGUAGE_NAMES and must change with its order. Indonesian has two
  // codes, both giving 4.
  static constexpr std::array<std::pair<const char*, int>, 12> kSimple = {{{"ko", 1},
                                                                          {"fr", 2},
                                                                          {"de", 3},
                                                                          {"id", 4},
                                                                          {"in", 4},
                                                                          {"it", 5},
                                                                          {"ja", 6},
                                                                          {"pt", 7},
                                                                          {"ru", 8},
                                                                          {"es", 9},
                                                                          {"tr", 10},
                                                                          {"th", 13}}};
  for (const auto& [name, number] : kSimple) {
    if (language == name) return number;
  }
  if (language == "vi") return 14;
  if (language == "zh") {
    // Traditional script by its name, or by the regions that write it.
    const std::string rest = c.size() > 2 ? c.substr(2) : std::string();
    // A named script outranks the region, so this test comes first: "zh-hans-hk" gives 11, while
    // "zh-hk" gives 12.
    if (rest.find("-hans") != std::string::npos) return 11;
    for (const char* mark : {"-hant", "-tw", "-hk", "-mo"}) {
      if (rest.find(mark) != std::string::npos) return 12;
    }
    return 11;
  }
  return LANGUAGE_ENGLISH;
}

}  // namespace anvil
