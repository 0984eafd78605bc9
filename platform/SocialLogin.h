#pragma once
#include <array>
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
class HttpCall;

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
  // True while a sign-in (or a token's renewal) waits for its answer.
  virtual bool SignInUnderWay() const = 0;
};

// The desktop stand-in for the social login service. It keeps the device's account in `profileFile`, so
// every install pointed at the same file signs in as the same account.
//
// In `Provider` mode (the game's own) it signs in through the identity provider at `providerUrl` over HTTP
// (the engine's IHttpClient): the first sign-in registers this device there under the given default name and
// keeps the device's id and secret in the file, the secret sealed with AES-256-GCM under a key made from
// `credentialKey` (the token key setting, as the preference store uses it); later sign-ins show that secret.
// With an account given (UseAccount) it signs in with that account's name and password instead, and keeps
// nothing in the file. The identity tokens are the provider's own; the game holds no key that could make
// one. A token near its end is renewed in the background with the same credential.
//
// `Succeed` and `Fail` are test switches that need no provider: a sign-in succeeds with a local profile (a
// random user id and the default name) or fails (as with no account or a cancelled dialog). They hand out
// no identity tokens.
class DesktopSocialLogin final : public ISocialLogin {
 public:
  enum class Mode { Provider, Succeed, Fail };

  // The mode named "provider", "ok" or "fail"; nullopt for any other text (the programs' `--login`).
  static std::optional<Mode> ParseMode(std::string_view text);

  // A stand-in keeping its account in `profileFile`. `providerUrl` is the identity provider's base address
  // (`Provider` mode; empty: no provider, so sign-ins fail). Time stamps come from the engine's clock and
  // local ids from `random`; both the engine and `random` must outlive the stand-in.
  DesktopSocialLogin(Engine& engine, std::filesystem::path profileFile, Mode mode, std::string providerUrl,
                     std::string_view credentialKey, std::string defaultName, ByteSource& random = SystemByteSource());
  ~DesktopSocialLogin() override;
  DesktopSocialLogin(const DesktopSocialLogin&) = delete;
  DesktopSocialLogin& operator=(const DesktopSocialLogin&) = delete;

  bool IsSignedIn() const override { return signedIn_; }
  SocialProfile Profile() const override { return signedIn_ ? profile_ : SocialProfile{}; }
  void SignIn(EventOwner* owner, std::function<void(bool success)> done) override;
  void SignOut() override;
  std::string IdentityToken() override;
  bool SignInUnderWay() const override { return !pending_.empty() || call_ != nullptr; }

  Mode GetMode() const { return mode_; }
  // Changes how later sign-ins end.
  void SetMode(Mode mode) { mode_ = mode; }
  // In `Provider` mode, later sign-ins use the provider's account `user` with `password` (kept in memory
  // only) instead of this device's secret.
  void UseAccount(std::string user, std::string password);
  // The profile kept in the file (also while signed out); empty before the first successful sign-in.
  std::optional<SocialProfile> StoredProfile();
  // A token this close to its end is renewed, seconds.
  static constexpr std::int64_t kRenewBeforeSeconds = 300;
  // The time-out of one request to the provider, seconds.
  static constexpr int kRequestSeconds = 20;
  // The associated data the device secret is sealed with.
  static constexpr std::string_view kSecretContext = "SocialLoginDeviceSecret";

 private:
  struct Pending {
    std::shared_ptr<bool> ownerAlive;
    std::function<void(bool)> done;
    std::uint64_t frame;
  };
  // The device's credential at the provider, as kept in the profile file.
  struct Device {
    std::string id;
    std::string secret;
  };
  // An account of the provider, signed in with its password.
  struct Account {
    std::string user;
    std::string password;
  };
  enum class Step { Idle, Registering, SigningIn };
  bool EnsureProfile();
  void Pump();
  // Starts the provider's sign-in (registering the device first when the file holds none); false when it
  // cannot start.
  bool StartProviderSignIn();
  // Sends the sign-in with the account's password, else with the device's secret.
  void SendSignIn();
  void Send(std::string_view path, const std::vector<std::pair<std::string, std::string>>& form, Step step);
  // Takes the provider's reply; true while the sign-in goes on, false when it ended (see signedIn_).
  bool ProviderReply();
  bool KeepDevice(const Device& device, const SocialProfile& profile);
  std::int64_t Now() const;
  void Finish(bool success);

  Engine& engine_;
  std::filesystem::path profileFile_;
  Mode mode_;
  std::string providerUrl_;
  std::array<std::uint8_t, 32> sealKey_{};
  std::string defaultName_;
  ByteSource& random_;
  AtomicWriter writer_;
  SocialProfile profile_;
  bool signedIn_ = false;
  std::vector<Pending> pending_;
  int hookId_ = 0;
  Step step_ = Step::Idle;
  std::shared_ptr<const HttpCall> call_;
  Device device_;
  Account account_;
  std::string token_;
  std::int64_t tokenExpires_ = 0;
};

}  // namespace anvil
