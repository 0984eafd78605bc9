#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace anvil {

// The last `Capacity` names added, oldest first. A full history overwrites its oldest slot, so adding a name
// never moves the others.
template <std::size_t Capacity>
class RecentNames {
 public:
  // Adds a name, forgetting the oldest one when the history is full.
  void Add(const std::string& name) {
    if (names_.size() < Capacity) {
      names_.push_back(name);
      return;
    }
    names_[oldest_] = name;
    oldest_ = (oldest_ + 1) % Capacity;
  }
  // The names, oldest first; the history is empty afterwards.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.reserve(names_.size());
    for (std::size_t i = 0; i < names_.size(); ++i) out.push_back(std::move(names_[(oldest_ + i) % names_.size()]));
    names_.clear();
    oldest_ = 0;
    return out;
  }

 private:
  std::vector<std::string> names_;
  std::size_t oldest_ = 0;  // the slot of the oldest name once the history is full
};

}  // namespace anvil
