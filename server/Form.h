#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/HttpClient.h"

namespace anvil::server {

// Limits of one form.
inline constexpr std::size_t kMaxFormFields = 512;
inline constexpr std::size_t kMaxFieldName = 128;

// Reads an application/x-www-form-urlencoded body into its fields, in order: "&"-separated "name=value"
// pairs, "+" as a space and "%XX" escapes decoded. Refused (nullopt, with `error`) for a malformed escape,
// a field without "=", an empty or overlong name, too many fields, or a name or value that is not UTF-8.
// Safe on any input; the fuzz targets call it directly.
std::optional<NameValues> ParseForm(std::string_view body, std::string* error = nullptr);

}  // namespace anvil::server
