/*
 * Splits a form body at "&" and each pair at its first "=", then decodes both halves. Names are
 * measured and checked for UTF-8 after decoding, so an escape counts as the byte it stands for.
 * The first bad field refuses the whole form.
 */
#include "server/Form.h"

#include "platform/Crypto.h"

namespace anvil::server {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> Decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      // Both hex digits must lie inside the text: "%41" gives "A" (4 * 16 + 1 = 65), while "%4" at
      // the end is refused.
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = HexValue(text[i + 1]);
      const int low = HexValue(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::optional<NameValues> ParseForm(std::string_view body, std::string* error) {
  auto fail = [&](const char* why) -> std::optional<NameValues> {
    if (error) *error = why;
    return std::nullopt;
  };
  NameValues fields;
  if (body.empty()) return fields;
  std::size_t start = 0;
  // With "<=" a body that ends in "&" still yields one last, empty pair: "a=1&" is refused for a
  // field without "=".
  while (start <= body.size()) {
    std::size_t end = body.find('&', start);
    if (end == std::string_view::npos) end = body.size();
    const std::string_view pair = body.substr(start, end - start);
    if (fields.size() == kMaxFormFields) return fail("too many form fields");
    const std::size_t eq = pair.find('=');
    if (eq == std::string_view::npos) return fail("a form field without \"=\"");
    auto name = Decode(pair.substr(0, eq));
    auto value = Decode(pair.substr(eq + 1));
    if (!name || !value) return fail("a malformed %-escape in the form");
    if (name->empty() || name->size() > kMaxFieldName) return fail("a form field name that is empty or too long");
    if (!IsValidUtf8(*name) || !IsValidUtf8(*value)) return fail("a form field that is not UTF-8");
    fields.emplace_back(std::move(*name), std::move(*value));
    if (end == body.size()) break;
    start = end + 1;
  }
  return fields;
}

}  // namespace anvil::server
