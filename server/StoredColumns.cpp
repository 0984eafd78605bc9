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

std::string PackColumns(const NameValues& columns) {
  nlohmann::json out = nlohmann::json::array();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    bool later = false;
    for (std::size_t j = i + 1; j < columns.size() && !later; ++j) later = columns[j].first == columns[i].first;
    if (!later) out.push_back({columns[i].first, columns[i].second});
  }
  return out.dump();
}

}  // namespace anvil::server
