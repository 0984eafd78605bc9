/*
 * Settles sign-ins against a profile kept on disk. SignIn only queues a request; Pump, hooked to
 * the end of the frame, later loads or creates the profile, sets the signed-in flag and reports
 * the outcome. IdentityToken then signs claims built from that profile with the key decoded in the
 * constructor, so it needs both a successful sign-in and a valid key.
 */
#include "platform/SocialLogin.h"

#include <array>

#include <nlohmann/json.hpp>

#include "platform/Clock.h"
#include "platform/Engine.h"
#include "platform/IdentityToken.h"
#include "platform/Log.h"

namespace anvil {

std::optional<DesktopSocialLogin::Mode> DesktopSocialLogin::ParseMode(std::string_view text) {
  if (text == "ok") return Mode::Succeed;
  if (text == "fail") return Mode::Fail;
  return std::nullopt;
}

DesktopSocialLogin::DesktopSocialLogin(Engine& engine, std::filesystem::path profileFile, Mode mode,
                                       std::string_view signingKeyHex, std::string audience, std::string defaultName,
                                       ByteSource& random)
    : engine_(engine),
      profileFile_(std::move(profileFile)),
      mode_(mode),
      audience_(std::move(audience)),
      defaultName_(std::move(defaultName)),
      random_(random) {
  // With any other key length signingKey_ stays empty: sign-ins still work, but IdentityToken
  // returns an empty text.
  if (auto key = Crypto::HexDecode(signingKeyHex); key && key->size() == 32) {
    signingKey_ = std::move(*key);
  } else {
    Log::Warning("the social login signing key setting is not 64 hexadecimal digits: no identity tokens");
  }
  hookId_ = engine_.AddEndOfFrameHook([this] { Pump(); });
}

// The hook captures `this`, so it must not outlive the object.
DesktopSocialLogin::~DesktopSocialLogin() { engine_.RemoveEndOfFrameHook(hookId_); }

std::optional<SocialProfile> DesktopSocialLogin::StoredProfile() {
  FileRead read = ReadWholeFile(profileFile_);
  if (!read.status.ok()) return std::nullopt;
  // The `false` turns parse exceptions off; malformed text gives a value that is not an object and
  // is rejected below.
  const auto json = nlohmann::json::parse(read.bytes, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  auto id = json.find("userId");
  auto name = json.find("userName");
  if (id == json.end() || name == json.end() || !id->is_string() || !name->is_string()) return std::nullopt;
  SocialProfile profile{id->get<std::string>(), name->get<std::string>()};
  if (profile.userId.empty()) return std::nullopt;
  return profile;
}

bool DesktopSocialLogin::EnsureProfile() {
  if (auto stored = StoredProfile()) {
    profile_ = std::move(*stored);
    return true;
  }
  // A file that exists but gave no usable profile is left alone, since writing a new one would
  // replace the account's id.
  if (std::error_code ec; std::filesystem::exists(profileFile_, ec)) {
    Log::Warning("the social login profile " + profileFile_.string() + " is damaged; sign-in refused");
    return false;
  }
  // A new account: "g" and twenty digits, the shape of a platform's numeric account id.
  std::array<std::uint8_t, 20> bytes{};
  if (!random_.Fill(bytes)) return false;
  std::string id = "g";
  // Each random byte gives one digit: 137 becomes '7'.
  for (std::uint8_t b : bytes) id += static_cast<char>('0' + b % 10);
  SocialProfile profile{id, defaultName_};
  const nlohmann::json json = {{"userId", profile.userId}, {"userName", profile.userName}};
  std::error_code ec;
  if (profileFile_.has_parent_path()) std::filesystem::create_directories(profileFile_.parent_path(), ec);
  if (IoStatus status = writer_.Replace(profileFile_, json.dump() + "\n", 0600); !status.ok()) {
    Log::Warning("the social login profile was not written: " + status.message);
    return false;
  }
  // Taken over only after the write succeeded, so no sign-in uses an id that the file does not
  // hold.
  profile_ = std::move(profile);
  return true;
}

void DesktopSocialLogin::SignIn(EventOwner* owner, std::function<void(bool success)> done) {
  auto alive = std::make_shared<bool>(true);
  // The request and the owner's detacher share this flag. Without an owner it stays true.
  if (owner) owner->AddDetacher([alive] { *alive = false; });
  pending_.push_back({std::move(alive), std::move(done), engine_.FrameCount()});
}

void DesktopSocialLogin::Pump() {
  if (pending_.empty()) return;
  const std::uint64_t frame = engine_.FrameCount();
  // Due requests leave pending_ before any callback runs, so a callback may call SignIn again
  // without disturbing the loop. A request queued at frame count 10 waits until Pump sees 11 or
  // more.
  std::vector<Pending> due;
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->frame < frame) {
      due.push_back(std::move(*it));
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  for (Pending& p : due) {
    // The mode is read now, not when the request was queued. In Fail mode EnsureProfile is not
    // run, so no file is made.
    const bool success = mode_ == Mode::Succeed && EnsureProfile();
    if (success) signedIn_ = true;
    if (*p.ownerAlive && p.done) p.done(success);
  }
}

std::string DesktopSocialLogin::IdentityToken() {
  if (!signedIn_ || signingKey_.empty()) return {};
  const IClock* clock = engine_.Service<IClock>();
  const std::int64_t now = clock ? clock->UtcNow().Seconds() : SystemClock().UtcNow().Seconds();
  IdentityClaims claims{profile_.userId, profile_.userName, audience_, now, now + kTokenLifetimeSeconds};
  return SignIdentityToken(claims, signingKey_).value_or(std::string{});
}

}  // namespace anvil
