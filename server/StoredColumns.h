#pragma once

#include <string>

#include "server/Storage.h"

namespace anvil::server {

// Reads a record's columns back from their stored JSON text ([["name","value"], ...]); malformed pairs
// are skipped and text that is not an array gives no columns.
NameValues UnpackColumns(const std::string& text);

}  // namespace anvil::server
