#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace anvil {

// The most entries a kept log that may never be read holds at its fullest is twice this.
inline constexpr std::size_t KEPT_LOG_ENTRIES = 1024;

// Bounds a log that nobody may read (a window game never asks for it): once it holds twice `most`
// entries, the oldest go until the newest `most` remain, which costs little per entry.
template <class T>
void KeepRecent(std::vector<T>& entries, std::size_t most = KEPT_LOG_ENTRIES) {
  if (entries.size() >= 2 * most) entries.erase(entries.begin(), entries.end() - static_cast<std::ptrdiff_t>(most));
}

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
