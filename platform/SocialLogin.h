#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/Crypto.h"
#include "platform/Event.h"

namespace anvil {

class Engine;

// Who the player is at the platform's social login service.
struct SocialProfile {
  std::string userId;    // stable id of the account at the service
  std::string userName;  // display name of the account
};

// The platform's social login service, held by the engine as `engine.Service<ISocialLogin>()`. A sign-in
// returns at once and answers later on the game thread. While signed in, the service hands out identity
// tokens that the game's backend verifies to know which account is asking.
class ISocialLogin {
 public:
  virtual ~ISocialLogin() = default;

  // True after a successful sign-in, until SignOut.
  virtual bool IsSignedIn() const = 0;
  // The signed-in account; empty texts while signed out.
  virtual SocialProfile Profile() const = 0;
  // Starts a sign-in. `done(true)` on success, `done(false)` on failure, called once at the end of a later
  // frame, never inside this call; dropped when `owner` (may be null) is destroyed before then.
  virtual void SignIn(EventOwner* owner, std::function<void(bool success)> done) = 0;
  // Signs out at once; the profile stays known to the service for the next sign-in.
  virtual void SignOut() = 0;
  // A freshly signed identity token for the signed-in account (see IdentityToken.h); empty while signed out.
  virtual std::string IdentityToken() = 0;
};

// The desktop stand-in for the social login service. It keeps one local profile in `profileFile`, made on
// the first successful sign-in (a random user id and the given default name) and kept for good, so every
// install pointed at the same file signs in as the same account. In `Succeed` mode a sign-in succeeds, in
// `Fail` mode it fails (as with no account or a cancelled dialog). Identity tokens are signed with the
// platform's private key (a setting) and live an hour.
class DesktopSocialLogin final : public ISocialLogin {
 public:
  enum class Mode { Succeed, Fail };

  // The mode named "ok" or "fail"; nullopt for any other text (the programs' `--login`).
  static std::optional<Mode> ParseMode(std::string_view text);

  // A stand-in keeping its profile in `profileFile`. `signingKeyHex` is the 32-byte Ed25519 seed as 64
  // hexadecimal digits; `audience` names the product tokens are made for. Time stamps come from the
  // engine's clock and ids from `random`; both the engine and `random` must outlive the stand-in.
  DesktopSocialLogin(Engine& engine, std::filesystem::path profileFile, Mode mode, std::string_view signingKeyHex,
                     std::string audience, std::string defaultName, ByteSource& random = SystemByteSource());
  ~DesktopSocialLogin() override;
  DesktopSocialLogin(const DesktopSocialLogin&) = delete;
  DesktopSocialLogin& operator=(const DesktopSocialLogin&) = delete;

  bool IsSignedIn() const override { return signedIn_; }
  SocialProfile Profile() const override { return signedIn_ ? profile_ : SocialProfile{}; }
  void SignIn(EventOwner* owner, std::function<void(bool success)> done) override;
  void SignOut() override { signedIn_ = false; }
  std::string IdentityToken() override;

  Mode GetMode() const { return mode_; }
  // Changes how later sign-ins end.
  void SetMode(Mode mode) { mode_ = mode; }
  // The profile kept in the file (also while signed out); empty before the first successful sign-in.
  std::optional<SocialProfile> StoredProfile();
  // Seconds an identity token stays good.
  static constexpr std::int64_t kTokenLifetimeSeconds = 3600;

 private:
  struct Pending {
    std::shared_ptr<bool> ownerAlive;
    std::function<void(bool)> done;
    std::uint64_t frame;
  };
  bool EnsureProfile();
  void Pump();

  Engine& engine_;
  std::filesystem::path profileFile_;
  Mode mode_;
  Bytes signingKey_;
  std::string audience_;
  std::string defaultName_;
  ByteSource& random_;
  AtomicWriter writer_;
  SocialProfile profile_;
  bool signedIn_ = false;
  std::vector<Pending> pending_;
  int hookId_ = 0;
};

}  // namespace anvil
