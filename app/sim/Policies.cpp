/*
 * Builds a policy from its name and lists the accepted names; a new policy must be added to both
 * functions.
 */
#include "app/sim/CasualPolicy.h"
#include "app/sim/GreedyPolicy.h"
#include "app/sim/IdlePolicy.h"

namespace anvil {

// An unknown name gives nullptr; `adverts` reaches only the greedy policy.
std::unique_ptr<Policy> MakePolicy(const std::string& name, bool adverts) {
  if (name == "idle") return std::make_unique<IdlePolicy>();
  if (name == "casual") return std::make_unique<CasualPolicy>();
  if (name == "greedy") return std::make_unique<GreedyPolicy>(adverts);
  return nullptr;
}

const std::vector<std::string>& PolicyNames() {
  static const std::vector<std::string> names = {"idle", "casual", "greedy"};
  return names;
}

}  // namespace anvil
