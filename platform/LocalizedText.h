#pragma once
#include <string>
#include <utility>

#include "platform/Component.h"
#include "platform/Event.h"

namespace anvil {

// Keeps the Text on its object showing the entry `key` of the localization service in the current
// language: set when enabled and again whenever the language changes. Without the service the text
// stays as the scene set it.
class LocalizedText final : public Component {
 public:
  // A text bound to a key of the language table.
  explicit LocalizedText(std::string key) : key_(std::move(key)) { SetPhases(0); }

  // The key of the language table.
  const std::string& Key() const { return key_; }
  // Binds another key and shows it at once.
  void SetKey(std::string key);
  // Writes the current language's text into the Text.
  void Apply();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::string key_;
  Event<>::HandlerId handler_ = 0;
};

}  // namespace anvil
