#pragma once
#include <string>
#include <utility>

#include "platform/Component.h"

namespace anvil {

// A scene's music: its track loops while its object is active and stops when the object goes off (the
// music switch of the options turns such an object off). Of two sources, the one enabled last plays.
class MusicSource final : public Component {
 public:
  // A source of the track named `track`.
  explicit MusicSource(std::string track = "main") : _track(std::move(track)) { SetPhases(0); }

  std::string _track;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace anvil
