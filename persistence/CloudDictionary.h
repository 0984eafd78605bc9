#pragma once
#include <map>
#include <string>

namespace anvil {

// The cloud payload as keys and texts, built by every component that keeps cloud keys.
using CloudDictionary = std::map<std::string, std::string>;

}  // namespace anvil
