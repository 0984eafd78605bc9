#pragma once
#include <string>

namespace anvil {

// Sound output of the context: the window provides one over its audio device; headless runs have none.
class IAudio {
 public:
  virtual ~IAudio() = default;
  // Plays a short effect by name; unknown names are ignored.
  virtual void Play(const std::string& name) = 0;
};

}  // namespace anvil
