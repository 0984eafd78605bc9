#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "backend/Protocol.h"
#include "platform/RecentNames.h"

namespace anvil::PlayORVIK {

// One backend request as the session keeps it: which endpoint, and how it ended. Never a field value, a
// token or a signature.
struct BackendLogEntry {
  std::string endpoint;      // the endpoint's configuration name, "URL_PLAYORVIK_API_STORAGE_SAVE"
  std::int32_t status = 0;   // the ResultType delivered
  std::uint64_t frame = 0;   // the frame it was delivered on
};

// The backend requests of a session: how many are under way and how the finished ones ended, kept until
// someone takes them (the command line's `log`). Held by the engine as `engine.Service<BackendActivity>()`.
class BackendActivity {
 public:
  // A request was started (from its first step, the token wait included).
  void Started() { ++inFlight_; }
  // A request delivered its one result.
  void Finished(Endpoint endpoint, ResultType status, std::uint64_t frame) {
    if (inFlight_ > 0) --inFlight_;
    entries_.push_back({std::string(Info(endpoint).name), static_cast<std::int32_t>(status), frame});
    KeepRecent(entries_);
  }
  // A request ended without delivering (its object went away).
  void Abandoned() {
    if (inFlight_ > 0) --inFlight_;
  }
  // Requests started and not finished.
  int InFlight() const { return inFlight_; }
  // The finished requests since the last call, oldest first.
  std::vector<BackendLogEntry> TakeEntries() {
    std::vector<BackendLogEntry> taken = std::move(entries_);
    entries_.clear();
    return taken;
  }

 private:
  int inFlight_ = 0;
  std::vector<BackendLogEntry> entries_;
};

}  // namespace anvil::PlayORVIK
