#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace anvil::server::console {

// One part of a multipart/form-data body: its field name, its file name (empty for a plain field) and
// its bytes.
struct FormPart {
  std::string name;
  std::string filename;
  std::string body;
};

// The parts of a multipart/form-data body whose Content-Type header is `contentType` (it names the
// boundary); nullopt for another content type, a missing or overlong boundary, or a body that does not
// read (a part without its headers, no closing boundary). Safe on any input.
std::optional<std::vector<FormPart>> ParseMultipart(std::string_view contentType, std::string_view body);

}  // namespace anvil::server::console
