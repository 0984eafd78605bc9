#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace anvil::server {

// Checks a service-info record before the operator stores it: a JSON object whose members, all optional,
// have the forms the game reads ("service", "ad", "crosspromotion", "banner"); nothing else. nullopt when it
// is good, else what is wrong (the first fault found). Safe on any input.
std::optional<std::string> ServiceInfoProblem(std::string_view text);

}  // namespace anvil::server
