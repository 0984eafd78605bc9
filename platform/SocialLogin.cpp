/*
 * Signs the player in and hands out identity tokens, driven by an end-of-frame hook. SignIn queues
 * a callback; Pump later either settles the queue locally or starts an HTTP exchange, and on
 * following frames polls that one call until it is done. A device without a stored credential goes
 * through two requests, registration and then sign-in, with the step field telling the reply
 * handler which one came back. Finish then answers the whole queue with one result. Token renewal
 * reuses the same call slot, so at most one request is in flight.
 */
#include "platform/SocialLogin.h"

#include <array>
#include <cerrno>

#include <nlohmann/json.hpp>

#include "platform/Clock.h"
#include "platform/Engine.h"
#include "platform/HttpClient.h"
#include "platform/Log.h"

namespace anvil {

std::optional<DesktopSocialLogin::Mode> DesktopSocialLogin::ParseMode(std::string_view text) {
  if (text == "provider") return Mode::Provider;
  if (text == "ok") return Mode::Succeed;
  if (text == "fail") return Mode::Fail;
  return std::nullopt;
}

DesktopSocialLogin::DesktopSocialLogin(Engine& engine, std::filesystem::path profileFile, Mode mode,
                                       std::string providerUrl, std::string_view credentialKey, std::string defaultName,
                                       ByteSource& random)
    : engine_(engine),
      profileFile_(std::move(profileFile)),
      mode_(mode),
      providerUrl_(std::move(providerUrl)),
      sealKey_(Crypto::Sha256(credentialKey)),
      defaultName_(std::move(defaultName)),
      random_(random) {
  while (!providerUrl_.empty() && providerUrl_.back() == '/') providerUrl_.pop_back();
  // The hook captures this, so the destructor has to remove it before the object goes away.
  hookId_ = engine_.AddEndOfFrameHook([this] { Pump(); });
}

DesktopSocialLogin::~DesktopSocialLogin() { engine_.RemoveEndOfFrameHook(hookId_); }

namespace {

// Sets present to false only when the file does not exist; a file that exists but cannot be read
// still counts as present. An unreadable file gives a null value and malformed text a discarded
// one. Neither is an object, so Text finds no field in them and no exception is thrown.
nlohmann::json ReadProfileJson(const std::filesystem::path& file, bool* present) {
  FileRead read = ReadWholeFile(file);
  *present = read.status.ok() || read.status.error != ENOENT;
  if (!read.status.ok()) return nullptr;
  return nlohmann::json::parse(read.bytes, nullptr, false);
}

std::optional<std::string> Text(const nlohmann::json& json, const char* name) {
  if (!json.is_object()) return std::nullopt;
  auto it = json.find(name);
  if (it == json.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

std::optional<SocialProfile> DesktopSocialLogin::StoredProfile() {
  bool present = false;
  const nlohmann::json json = ReadProfileJson(profileFile_, &present);
  auto id = Text(json, "userId");
  auto name = Text(json, "userName");
  if (!id || !name || id->empty()) return std::nullopt;
  return SocialProfile{*id, *name};
}

bool DesktopSocialLogin::EnsureProfile() {
  if (auto stored = StoredProfile()) {
    profile_ = std::move(*stored);
    return true;
  }
  // A file that exists but yields no usable profile is left untouched. Going on would replace it
  // with a new random account and lose whatever identity it held.
  if (std::error_code ec; std::filesystem::exists(profileFile_, ec)) {
    Log::Warning("the social login profile " + profileFile_.string() + " is damaged; sign-in refused");
    return false;
  }
  // A new account: "g" and twenty digits, the shape of a platform's numeric account id.
  std::array<std::uint8_t, 20> bytes{};
  if (!random_.Fill(bytes)) return false;
  std::string id = "g";
  // Each random byte becomes one decimal digit: 137 gives 137 % 10 = 7, so the character '7' is
  // appended.
  for (std::uint8_t b : bytes) id += static_cast<char>('0' + b % 10);
  SocialProfile profile{id, defaultName_};
  const nlohmann::json json = {{"userId", profile.userId}, {"userName", profile.userName}};
  std::error_code ec;
  if (profileFile_.has_parent_path()) std::filesystem::create_directories(profileFile_.parent_path(), ec);
  if (IoStatus status = writer_.Replace(profileFile_, json.dump() + "\n", 0600); !status.ok()) {
    Log::Warning("the social login profile was not written: " + status.message);
    return false;
  }
  // The profile is taken into memory only after the write succeeded, so a sign-in never reports an
  // id that the next run could not find again.
  profile_ = std::move(profile);
  return true;
}

void DesktopSocialLogin::SignIn(EventOwner* owner, std::function<void(bool success)> done) {
  // The flag is shared between the queue entry and the owner's detacher. Destroying the owner
  // clears it, and Finish then skips the callback; with no owner it stays true.
  auto alive = std::make_shared<bool>(true);
  if (owner) owner->AddDetacher([alive] { *alive = false; });
  pending_.push_back({std::move(alive), std::move(done), engine_.FrameCount()});
}

// Only the session is dropped. The device credential, the account and the profile file stay, so a
// later sign-in does not register again.
void DesktopSocialLogin::SignOut() {
  signedIn_ = false;
  token_.clear();
  tokenExpires_ = 0;
}

void DesktopSocialLogin::Finish(bool success) {
  // The queue is emptied before any callback runs, because a callback may call SignIn and append
  // to it. Such a request waits for a later frame. The owner flag is read just before each call,
  // so an owner destroyed by an earlier callback is respected.
  std::vector<Pending> due = std::move(pending_);
  pending_.clear();
  for (Pending& p : due) {
    if (*p.ownerAlive && p.done) p.done(success);
  }
}

void DesktopSocialLogin::Pump() {
  if (call_) {
    if (!call_->Done()) return;
    // True means registration was accepted and the sign-in request has taken its place, so the
    // callbacks keep waiting.
    if (ProviderReply()) return;
    Finish(signedIn_);
    return;
  }
  if (pending_.empty()) return;
  const std::uint64_t frame = engine_.FrameCount();
  bool due = false;
  // A request made in frame 10 is not due at the end of frame 10, but is at the end of frame 11.
  // This keeps an answer from arriving in the frame that asked.
  for (const Pending& p : pending_) due = due || p.frame < frame;
  if (!due) return;
  if (mode_ == Mode::Provider) {
    if (!StartProviderSignIn()) Finish(false);
    return;
  }
  // The mode is tested first, so Fail neither reads nor creates the profile file.
  const bool success = mode_ == Mode::Succeed && EnsureProfile();
  if (success) signedIn_ = true;
  Finish(success);
}

// Picks the credential in order: a given account, then the device stored in the file, then a new
// registration. The file is not read at all when an account is set.
bool DesktopSocialLogin::StartProviderSignIn() {
  if (providerUrl_.empty()) {
    Log::Warning("no identity provider is set: the social login cannot sign in");
    return false;
  }
  if (!engine_.Service<IHttpClient>()) return false;
  if (!account_.user.empty()) {
    SendSignIn();
    return true;
  }
  bool present = false;
  const nlohmann::json json = ReadProfileJson(profileFile_, &present);
  const auto id = Text(json, "deviceId");
  const auto sealed = Text(json, "deviceSecret");
  if (id && sealed) {
    const auto bytes = Crypto::Base64Decode(*sealed);
    auto secret = bytes ? Crypto::Open(*bytes, sealKey_, kSecretContext) : std::nullopt;
    // A secret that does not open ends the sign-in instead of registering again, which would
    // overwrite the stored device and its account.
    if (!secret) {
      Log::Warning("the device secret in " + profileFile_.string() + " does not open with this build's key; sign-in refused");
      return false;
    }
    device_ = {*id, std::move(*secret)};
    SendSignIn();
    return true;
  }
  if (present && !json.is_object()) {
    Log::Warning("the social login profile " + profileFile_.string() + " is damaged; sign-in refused");
    return false;
  }
  // No device yet (or a profile of the local test switch): this device registers at the provider.
  const std::string name = Text(json, "userName").value_or(defaultName_);
  // An existing object without device fields gets here too; its user name is kept for the
  // registration, while its user id is later replaced by the provider's.
  Send("/identity/register_device", {{"name", name.empty() ? defaultName_ : name}}, Step::Registering);
  return true;
}

void DesktopSocialLogin::Send(std::string_view path, const std::vector<std::pair<std::string, std::string>>& form,
                              Step step) {
  HttpRequest request;
  request.url = providerUrl_ + std::string(path);
  request.body = EncodeForm(form);
  request.timeoutSeconds = kRequestSeconds;
  request.maxReplyBytes = 16 * 1024;
  // Recorded with the call because the reply itself does not say which request it answers.
  step_ = step;
  call_ = engine_.Service<IHttpClient>()->Send(std::move(request));
}

void DesktopSocialLogin::SendSignIn() {
  if (!account_.user.empty()) {
    Send("/identity/sign_in", {{"user", account_.user}, {"password", account_.password}}, Step::SigningIn);
  } else {
    Send("/identity/sign_in_device", {{"device_id", device_.id}, {"device_secret", device_.secret}}, Step::SigningIn);
  }
}

void DesktopSocialLogin::UseAccount(std::string user, std::string password) {
  // Takes effect with the next request sent. An empty user name switches back to the device
  // credential.
  account_ = {std::move(user), std::move(password)};
}

bool DesktopSocialLogin::ProviderReply() {
  // Moving the call out leaves the slot null before the reply is handled, which lets SendSignIn
  // store the follow-up request there and lets Pump accept new sign-ins afterwards.
  const std::shared_ptr<const HttpCall> call = std::move(call_);
  const HttpResponse& response = call->Response();
  const Step step = step_;
  step_ = Step::Idle;
  const nlohmann::json body = nlohmann::json::parse(response.body, nullptr, false);
  if (response.status != 200 || !body.is_object()) {
    std::string why = response.error;
    if (why.empty() && body.is_object() && body.contains("error")) why = body["error"].value("message_code", "");
    if (why.empty()) why = "status " + std::to_string(response.status);
    Log::Warning("the identity provider refused the sign-in: " + why);
    return false;
  }
  if (step == Step::Registering) {
    const auto id = Text(body, "device_id"), secret = Text(body, "device_secret");
    const auto userId = Text(body, "user_id"), name = Text(body, "name");
    // The device is written to the file before it is used. If a field is missing or the write
    // fails, the sign-in ends here, so the session never rests on a credential that was not kept.
    if (!id || !secret || !userId || !name || !KeepDevice({*id, *secret}, {*userId, *name})) return false;
    device_ = {*id, *secret};
    SendSignIn();
    return true;
  }
  const auto token = Text(body, "token"), userId = Text(body, "user_id"), name = Text(body, "name");
  if (!token || !userId || !name || !body.contains("expires_at") || !body["expires_at"].is_number_integer()) {
    Log::Warning("the identity provider's reply does not read");
    return false;
  }
  token_ = *token;
  tokenExpires_ = body["expires_at"].get<std::int64_t>();
  profile_ = {*userId, *name};
  // The result travels through this flag; the false returned below only says that no further
  // request follows.
  signedIn_ = true;
  return false;
}

bool DesktopSocialLogin::KeepDevice(const Device& device, const SocialProfile& profile) {
  // Only the sealed form reaches the file, in Base64 because JSON holds text. Opening it again
  // needs the same key and the same context string.
  const auto sealed = Crypto::Seal(device.secret, sealKey_, kSecretContext, random_);
  if (!sealed) return false;
  const nlohmann::json json = {{"userId", profile.userId},
                               {"userName", profile.userName},
                               {"deviceId", device.id},
                               {"deviceSecret", Crypto::Base64Encode(*sealed)}};
  std::error_code ec;
  if (profileFile_.has_parent_path()) std::filesystem::create_directories(profileFile_.parent_path(), ec);
  if (IoStatus status = writer_.Replace(profileFile_, json.dump() + "\n", 0600); !status.ok()) {
    Log::Warning("the social login profile was not written: " + status.message);
    return false;
  }
  return true;
}

std::int64_t DesktopSocialLogin::Now() const {
  const IClock* clock = engine_.Service<IClock>();
  return clock ? clock->UtcNow().Seconds() : SystemClock().UtcNow().Seconds();
}

std::string DesktopSocialLogin::IdentityToken() {
  if (!signedIn_ || token_.empty()) return {};
  // Renewed in the background with the device's secret; the token in hand serves until the new one comes.
  if (!call_ && (!account_.user.empty() || !device_.id.empty()) && Now() >= tokenExpires_ - kRenewBeforeSeconds) {
    SendSignIn();
  }
  return token_;
}

}  // namespace anvil
