#pragma once
#include <string>
#include <utility>
#include <vector>

namespace anvil {

// Sound output of the context: the window provides one over its audio device; headless runs have none.
class IAudio {
 public:
  virtual ~IAudio() = default;
  // Plays a short effect by name; unknown names are ignored.
  virtual void Play(const std::string& name) = 0;
};

}  // namespace anvil

namespace anvil {

// The names of the effects the game played, kept for the headless driver's `log` (the last 256).
class PlayedSounds {
 public:
  // Records one effect.
  void Add(const std::string& name) {
    names_.push_back(name);
    if (names_.size() > 256) names_.erase(names_.begin());
  }
  // The effects since the last call, oldest first.
  std::vector<std::string> Take() { return std::exchange(names_, {}); }

 private:
  std::vector<std::string> names_;
};

}  // namespace anvil
