/*
 * Builds form text by passing names and values through PercentEncode, so a bare '&' or '=' in the
 * result is a separator.
 */
#include <string>
#include <string_view>

#include "platform/HttpClient.h"

namespace anvil {

std::string PercentEncode(std::string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // Where char is signed, bytes from 0x80 up would shift to a negative index; unsigned, 0xC3
    // gives 12 and 3, so "%C3".
    const auto c = static_cast<unsigned char>(ch);
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += ch;
    } else {
      out += '%';
      out += kDigits[c >> 4];
      out += kDigits[c & 15];
    }
  }
  return out;
}

std::string EncodeForm(const NameValues& fields) {
  std::string out;
  for (const auto& [name, value] : fields) {
    // Even an empty name and value append '=', so this is empty only before the first pair.
    if (!out.empty()) out += '&';
    out += PercentEncode(name);
    out += '=';
    out += PercentEncode(value);
  }
  return out;
}

}  // namespace anvil
