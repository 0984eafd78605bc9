/*
 * Turns stored JSON text back into name and value pairs in their stored order, parsing without
 * exceptions so that broken text simply fails the array test.
 */
#include "server/StoredColumns.h"

#include <nlohmann/json.hpp>

namespace anvil::server {

NameValues UnpackColumns(const std::string& text) {
  NameValues columns;
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_array()) return columns;
  for (const auto& pair : json) {
    if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string()) {
      columns.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
    }
  }
  return columns;
}

}  // namespace anvil::server
