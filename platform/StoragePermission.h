#pragma once
#include <optional>
#include <string>

namespace anvil {

// The device's permission to read external storage, asked for by the intro.
class IStoragePermission {
 public:
  virtual ~IStoragePermission() = default;
  // True once the permission is granted.
  virtual bool Granted() const = 0;
  // Asks the player for the permission; the answer shows in Granted() from the next check on.
  virtual void Request() = 0;
};

// A desktop stand-in: `grant` holds the permission from the start, `deny` refuses it at every request,
// `ask` lacks it until the first request, which grants it.
class StandInStoragePermission final : public IStoragePermission {
 public:
  enum class Mode { Grant, Deny, Ask };

  explicit StandInStoragePermission(Mode mode) : mode_(mode), granted_(mode == Mode::Grant) {}

  // The mode named "grant", "deny" or "ask"; nullopt for any other name.
  static std::optional<Mode> ParseMode(const std::string& name) {
    if (name == "grant") return Mode::Grant;
    if (name == "deny") return Mode::Deny;
    if (name == "ask") return Mode::Ask;
    return std::nullopt;
  }

  bool Granted() const override { return granted_; }
  void Request() override {
    ++requests_;
    if (mode_ != Mode::Deny) granted_ = true;
  }
  // How many times the permission was asked for.
  int Requests() const { return requests_; }

 private:
  Mode mode_;
  bool granted_;
  int requests_ = 0;
};

}  // namespace anvil
