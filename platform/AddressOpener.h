#pragma once
#include <string>
#include <utility>
#include <vector>

namespace anvil {

// Opens a web address (a store page, the privacy policy) in the desktop's browser.
class IAddressOpener {
 public:
  virtual ~IAddressOpener() = default;
  // Hands `address` to the browser; only http and https addresses are opened.
  virtual void Open(const std::string& address) = 0;
  // The addresses asked for since the last call, oldest first.
  std::vector<std::string> TakeOpened() { return std::exchange(opened_, {}); }

 protected:
  // Keeps an address for TakeOpened; at most the last 64.
  void Remember(const std::string& address) {
    opened_.push_back(address);
    if (opened_.size() > 64) opened_.erase(opened_.begin());
  }
  // True for an address the opener may hand on: http:// or https:// and no control characters.
  static bool IsWebAddress(const std::string& address) {
    if (address.rfind("https://", 0) != 0 && address.rfind("http://", 0) != 0) return false;
    for (unsigned char c : address) {
      if (c < 0x20 || c == 0x7f) return false;
    }
    return true;
  }

 private:
  std::vector<std::string> opened_;
};

// The headless opener: writes the address to the log and keeps it, opening nothing.
class LoggingAddressOpener final : public IAddressOpener {
 public:
  void Open(const std::string& address) override;
};

}  // namespace anvil
