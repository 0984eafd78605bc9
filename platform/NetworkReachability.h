#pragma once
#include <filesystem>

namespace anvil {

// Whether the device can reach the internet at all; asked before an online action.
class INetworkReachability {
 public:
  virtual ~INetworkReachability() = default;
  // True when some network connection is up.
  virtual bool Reachable() const = 0;
};

// A fixed answer, for headless runs and tests (`--network on|off`).
class FixedReachability final : public INetworkReachability {
 public:
  explicit FixedReachability(bool reachable) : reachable_(reachable) {}
  bool Reachable() const override { return reachable_; }
  // Changes the answer (a test pulling the cable).
  void Set(bool reachable) { reachable_ = reachable; }

 private:
  bool reachable_;
};

// The desktop's answer: reachable when the system's routing table (Linux: /proc/net/route) has a default
// route; a system without that table counts as reachable.
class DesktopReachability final : public INetworkReachability {
 public:
  explicit DesktopReachability(std::filesystem::path routeTable = "/proc/net/route") : table_(std::move(routeTable)) {}
  bool Reachable() const override;

 private:
  std::filesystem::path table_;
};

}  // namespace anvil
