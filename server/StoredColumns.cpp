#include "server/StoredColumns.h"

#include <nlohmann/json.hpp>

#include <string_view>
#include <unordered_map>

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
  // Where each name is given last.
  std::unordered_map<std::string_view, std::size_t> last;
  last.reserve(columns.size());
  for (std::size_t i = 0; i < columns.size(); ++i) last[columns[i].first] = i;
  nlohmann::json out = nlohmann::json::array();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (last[columns[i].first] == i) out.push_back({columns[i].first, columns[i].second});
  }
  return out.dump();
}

}  // namespace anvil::server
