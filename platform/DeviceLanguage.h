#pragma once
#include <string>
#include <utility>

namespace anvil {

// The device's language as a locale code ("en", "fr-FR", "zh-Hant", "pt_BR"), read once at start.
class DeviceLanguage {
 public:
  explicit DeviceLanguage(std::string code) : code_(std::move(code)) {}
  // The locale code as the device gave it.
  const std::string& Code() const { return code_; }

 private:
  std::string code_;
};

}  // namespace anvil
