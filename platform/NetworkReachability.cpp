#include "platform/NetworkReachability.h"

#include <fstream>
#include <sstream>
#include <string>

namespace anvil {

bool DesktopReachability::Reachable() const {
  std::ifstream in(table_);
  if (!in) return true;
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string iface, destination;
    // A default route has the destination 00000000 on an interface other than the loopback.
    if (fields >> iface >> destination && destination == "00000000" && iface != "lo") return true;
  }
  return false;
}

}  // namespace anvil
