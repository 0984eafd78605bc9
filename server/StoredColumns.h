#pragma once

#include <string>

#include "server/Storage.h"

namespace anvil::server {

// Reads a record's columns back from their stored JSON text ([["name","value"], ...]); malformed pairs
// are skipped and text that is not an array gives no columns.
NameValues UnpackColumns(const std::string& text);
// A record's columns as that JSON text, in their order; a name given twice keeps its last value, at its
// last place.
std::string PackColumns(const NameValues& columns);

}  // namespace anvil::server
