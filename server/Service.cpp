/*
 * Takes an HTTP request from raw path, headers and body to a reply. Handle routes the path to an
 * endpoint, Verify runs its ordered checks and yields a verified request, a refusal or an earlier
 * reply, and Dispatch passes a verified request to its handler. Signed requests carry a mark (key,
 * expiry, digest) that storage remembers, so that a resend is recognised and, for some endpoints,
 * given the reply of the first. The identity cache is guarded by a mutex, while the stopping,
 * storage-away and request-count members are atomics shared by all calls. Storage exceptions
 * become replies in Handle.
 */
#include "server/Service.h"

#include <cmath>

#include "platform/Crypto.h"
#include "platform/IdentityToken.h"
#include "platform/Log.h"
#include "platform/ParseNumber.h"
#include "server/Form.h"

namespace anvil::server {

using PlayORVIK::Endpoint;
using PlayORVIK::EndpointInfo;
using PlayORVIK::Info;

namespace {

constexpr std::size_t kMaxRecordValue = 2 * 1024 * 1024;
constexpr std::size_t kMaxPlayerData = 16 * 1024;
constexpr std::size_t kMaxShortText = 128;
constexpr std::size_t kMaxOtherField = 4096;

// Only the lower-case form with hyphens passes. One spelling per id matters because uuids are
// later compared as plain text, as in CheckBearer.
bool IsGuid(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  return true;
}

bool IsWhole(std::string_view text, std::int64_t min, std::int64_t max) {
  // Twenty characters is the length of the longest 64-bit value, "-9223372036854775808", so
  // nothing in range is lost by the limit.
  if (text.empty() || text.size() > 20) return false;
  const std::optional<std::int64_t> value = ParseNumber<std::int64_t>(text);
  return value && *value >= min && *value <= max;
}

bool IsFiniteNumber(std::string_view text) {
  if (text.empty() || text.size() > 64) return false;
  const std::optional<double> value = ParseNumber<double>(text);
  // A parse that yields infinity or NaN is refused here, so handlers get a finite number in these
  // fields.
  return value && std::isfinite(*value);
}

bool NoControl(std::string_view text, std::size_t maxBytes) {
  if (text.size() > maxBytes) return false;
  for (char c : text) {
    // The cast matters where char is signed: bytes of 0x80 and above, as in UTF-8 names, would
    // otherwise be negative and count as control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  return true;
}

bool IsBase64Signature(std::string_view text) {
  // A 32-byte value in base64 takes 43 characters and one "=", 44 in all. The loop below stops
  // before that last character.
  if (text.size() != 44 || text.back() != '=') return false;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    const char c = text[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '/') return false;
  }
  return true;
}

bool IsDevice(std::string_view text) {
  if (text.empty() || text.size() > 64) return false;
  for (char c : text) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
  }
  return true;
}

// Whether a field's text has the form its name asks for.
bool WellFormed(std::string_view name, std::string_view value) {
  // The first matching name decides. A field not named in this function only gets the
  // kMaxOtherField length limit, so a new field that needs a stricter form must be added here.
  if (name == "uuid") return IsGuid(value);
  if (name == "ts") return IsWhole(value, INT64_MIN, INT64_MAX);
  if (name == "hash") return IsBase64Signature(value);
  if (name == "version" || name == "item_count" || name == "limit" || name == "season") {
    return IsWhole(value, INT32_MIN, INT32_MAX);
  }
  if (name == "item_expire_day") return IsWhole(value, INT16_MIN, INT16_MAX);
  if (name == "score" || name == "offset") return IsFiniteNumber(value);
  if (name == "platform") {
    if (value.empty() || value.size() > 16) return false;
    for (char c : value) {
      if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    }
    return true;
  }
  if (name == "nickname" || name == "block_nickname") return NoControl(value, 64);
  // A cloud value is kept byte for byte on every storage, which holds no NUL byte in a text.
  if (name == "svalue" || name.rfind("_pns_", 0) == 0) {
    return value.size() <= kMaxRecordValue && value.find('\0') == std::string_view::npos;
  }
  if (name == "player_data") return value.size() <= kMaxPlayerData;
  if (name == "item_message" || name == "block_reason") return NoControl(value, 512);
  if (name == "skey" || name == "uid" || name == "code" || name == "column" || name == "column[]" ||
      name == "product_uid" || name == "language" || name == "section" || name == "country" || name == "friend_uuid" ||
      name == "block_uuid" || name == "request" || name == "adid" || name == "private") {
    return NoControl(value, kMaxShortText);
  }
  return value.size() <= kMaxOtherField;
}

}  // namespace

Service::Service(Storage& storage, ServerSettings settings, Clock clock)
    : storage_(storage), settings_(std::move(settings)), clock_(std::move(clock)) {}

ServiceReply Service::ErrorReply(int status, std::string_view code) {
  // The status is repeated inside the body:
  // {"error":{"http_code":400,"message_code":"FIELD_INVALID"}} goes out with status 400.
  const nlohmann::json body = {{"error", {{"http_code", status}, {"message_code", std::string(code)}}}};
  return {status, body.dump()};
}

ServiceReply Service::JsonReply(const nlohmann::json& body) {
  // Text that is not valid UTF-8 is written with replacement characters. The default handler would
  // throw, and Handle would then answer 500 for a single bad byte in a player's text.
  return {200, body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

std::optional<std::string> Service::Header(const NameValues& headers, std::string_view name) {
  for (const auto& [n, v] : headers) {
    // Sizes are compared first because this form of std::equal reads as many characters of name as
    // n has. With repeated headers the first one counts.
    if (n.size() == name.size() &&
        std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
      return v;
    }
  }
  return std::nullopt;
}

std::optional<Endpoint> Service::Route(std::string_view path) {
  const std::string api = "/" + std::string(PlayORVIK::API_VERSION);
  const std::string storage = "/storage" + api;
  for (const EndpointInfo& info : PlayORVIK::kEndpoints) {
    // The whole path must match exactly, so an added slash or any other suffix finds no endpoint
    // and Handle answers 404.
    if (path == (info.storage ? storage : api) + std::string(info.path)) return info.id;
  }
  return std::nullopt;
}

// Checking a signature is the costly part, so successes are remembered under the token's hash and
// failures are not. The mutex is released during the check: two threads may verify the same token
// at once, and both store the same result.
std::optional<std::string> Service::VerifiedIdentity(const std::string& token, std::int64_t now) {
  constexpr std::size_t kRemembered = 8192;
  const std::string key = TokenHash(token);
  {
    std::lock_guard lock(identitiesMutex_);
    if (auto it = identities_.find(key); it != identities_.end()) {
      // The leeway applies to a remembered token too. With a leeway of 300 and an expiry of 1000,
      // a call at 1300 is served from the cache; at 1301 the entry is erased and the token goes
      // through the full check.
      if (now - settings_.identityLeewaySeconds <= it->second.expiresAt) return it->second.userId;
      identities_.erase(it);
    }
  }
  // During a rotation the token may be signed with any of the listed keys.
  IdentityCheck check{IdentityTokenError::Signature, {}};
  for (const Bytes& publicKey : settings_.socialLoginPublicKeys) {
    check = VerifyIdentityToken(token, publicKey, settings_.keys.channelId, now, settings_.identityLeewaySeconds);
    if (check.ok()) break;
  }
  if (!check.ok()) return std::nullopt;
  std::lock_guard lock(identitiesMutex_);
  // Emptying the whole cache keeps its size bounded without tracking age. The only cost is that
  // tokens still in use are verified once more.
  if (identities_.size() >= kRemembered) identities_.clear();
  identities_[key] = {check.claims.userId, check.claims.expiresAt};
  return check.claims.userId;
}

std::string Service::TokenHash(std::string_view token) { return Crypto::Hex(Crypto::Sha256(token)); }

std::string Service::SignReply(const VerifiedRequest& request, std::string_view part) const {
  // Verify sets secretKey only for signed requests, so a reply to an unsigned one is signed with
  // the first key of the settings.
  const std::string& secret = request.secretKey.empty() ? settings_.keys.secretKey : request.secretKey;
  return PlayORVIK::HashMessage(PlayORVIK::ReplyMessage(settings_.keys, request.uuid, part), secret);
}

// The order of the steps matters: the checks that need no storage come first, a request is
// remembered only after its signature holds, and the bearer token is looked up last. The
// ServiceReply alternative carries the answer for a resent request, which Handle returns without
// dispatching it again.
std::variant<VerifiedRequest, Refusal, ServiceReply> Service::Verify(Endpoint endpoint, const ServiceRequest& request) {
  const EndpointInfo& info = Info(endpoint);
  // 1. The product's service key and channel id.
  const auto key = Header(request.headers, PlayORVIK::HEADER_KEY);
  const auto channel = Header(request.headers, PlayORVIK::HEADER_ID);
  if (!key || !channel || !Crypto::ConstantTimeEquals(*key, settings_.keys.serviceKey) ||
      !Crypto::ConstantTimeEquals(*channel, settings_.keys.channelId)) {
    return Refusal{401, "SERVICE_KEY_INVALID"};
  }
  // 2. Fields present once and well-formed, and a usable device id.
  std::string formError;
  auto fields = ParseForm(request.body, &formError);
  if (!fields) return Refusal{400, "FORM_MALFORMED"};
  const auto device = Header(request.headers, PlayORVIK::HEADER_DEVICE);
  if (!device || !IsDevice(*device)) return Refusal{400, "DEVICE_INVALID"};
  for (std::size_t i = 0; i < fields->size(); ++i) {
    const auto& [name, value] = (*fields)[i];
    if (!WellFormed(name, value)) return Refusal{400, "FIELD_INVALID"};
    // "column[]" is the one name that may occur several times. Any other is compared with the
    // fields before it, since a second value would leave it unclear which one is meant.
    if (name == "column[]") continue;
    for (std::size_t k = 0; k < i; ++k) {
      if ((*fields)[k].first == name) return Refusal{400, "FIELD_REPEATED"};
    }
  }
  for (std::string_view name : info.required) {
    if (!name.empty() && !PlayORVIK::FieldValue(*fields, name)) return Refusal{400, "FIELD_MISSING"};
  }
  // The fields are moved out here, so later steps read verified.fields. The clock is read once as
  // well: the time window, the token's expiry and the handlers all work with the same now.
  VerifiedRequest verified{endpoint, std::move(*fields), {}, *device, Header(request.headers, PlayORVIK::HEADER_IDENTITY),
                           clock_()};
  verified.uuid = verified.Field("uuid");
  // An unsigned endpoint leaves before steps 3 to 6, so its secretKey and mark stay empty and its
  // request is not remembered.
  if (!info.isSigned) return verified;

  // 3. The time stamp within the window of the server's clock.
  // Compared without a difference that could overflow: any 64-bit time stamp is a well-formed one.
  const std::int64_t ts = ParseNumber<std::int64_t>(verified.Field("ts")).value_or(0);
  // Both ends are included: with a window of 300 and a clock at 1000, stamps from 700 to 1300
  // pass.
  if (ts < verified.now - settings_.requestWindowSeconds || ts > verified.now + settings_.requestWindowSeconds) {
    return Refusal{401, "TIMESTAMP_OUT_OF_WINDOW"};
  }

  // 4. The signature, rebuilt from the texts as received, with each secret key of the settings (one, or
  // the old and the new during a rotation).
  const std::string message = PlayORVIK::SignedMessage(settings_.keys, endpoint, verified.fields);
  for (const std::string& secret : settings_.secretKeys) {
    if (Crypto::ConstantTimeEquals(verified.Field("hash"), PlayORVIK::HashMessage(message, secret))) {
      // The matching key is kept so that SignReply can answer with the key this client knows.
      verified.secretKey = secret;
      break;
    }
  }
  // Empty means that no key matched. This relies on ParseServerSettings refusing empty secret
  // keys.
  if (verified.secretKey.empty()) return Refusal{401, "HASH_INVALID"};

  // 5. Never seen before, by any process sharing this storage, also after a restart. The requests that
  // change something most often (see RemembersInItsWrite) record that in their own write transaction.
  // The key is made from signed data only (the signature covers the game id, the signed fields and the time
  // stamp): a header changed on the way makes no new request.
  const std::string requestKey = Crypto::Hex(Crypto::Sha256(std::string(info.name) + "\n" + verified.Field("hash")));
  // The digest covers the whole request as received, so that only an identical resend gets a kept reply.
  std::string whole = request.body;
  for (std::string_view header : {PlayORVIK::HEADER_DEVICE, PlayORVIK::HEADER_AUTHORIZATION, PlayORVIK::HEADER_IDENTITY}) {
    whole += "\n" + Header(request.headers, header).value_or("");
  }
  // The mark must outlive the time stamp. With ts 1000 and a window of 300 the request is
  // acceptable up to 1300, and its mark expires at 1301, so it is not due to be forgotten while a
  // resend could still pass step 3.
  verified.mark = {requestKey, ts + settings_.requestWindowSeconds + 1, Crypto::Hex(Crypto::Sha256(whole))};
  if (!RemembersInItsWrite(endpoint) &&
      !storage_.RememberRequest(verified.mark.key, verified.mark.expiresAt, verified.mark.digest)) {
    return ResentReply(verified);
  }

  // 6. The bearer token, bound to this player and this device. A request whose write remembers it is
  // refused here as a replay all the same when its key was seen before, as the others are at step 5.
  if (std::optional<Refusal> refused = CheckBearer(info, request, verified)) {
    // A resend may arrive after its token has expired or been revoked. Looking for the mark first
    // lets it still get its kept reply, and not a token refusal for work that was already done.
    if (RemembersInItsWrite(endpoint) && storage_.FindRequest(verified.mark.key)) return ResentReply(verified);
    return *refused;
  }
  return verified;
}

std::optional<Refusal> Service::CheckBearer(const PlayORVIK::EndpointInfo& info, const ServiceRequest& request,
                                            const VerifiedRequest& verified) {
  if (!info.bearer) return std::nullopt;
  const auto authorization = Header(request.headers, PlayORVIK::HEADER_AUTHORIZATION).value_or("");
  constexpr std::string_view kBearer = "Bearer ";
  // The scheme is matched with its case and its one space, and 1 to 128 characters must follow. A
  // missing header arrives here as empty text and fails the first test.
  if (authorization.rfind(kBearer, 0) != 0 || authorization.size() == kBearer.size() ||
      authorization.size() > kBearer.size() + 128) {
    return Refusal{401, std::string(PlayORVIK::CODE_TOKEN_REFUSED)};
  }
  // Storage is asked by the token's hash, so the token text itself is not passed to it.
  const auto token = storage_.FindToken(TokenHash(std::string_view(authorization).substr(kBearer.size())));
  // An unknown, revoked or expired token and one of another player or device all get the same
  // code, so the reply does not tell which it was. A token whose expiry equals now has already
  // expired.
  if (!token || token->revoked || token->expiresAt <= verified.now || token->uuid != verified.uuid ||
      token->device != verified.device) {
    return Refusal{401, std::string(PlayORVIK::CODE_TOKEN_REFUSED)};
  }
  // Checked after the token itself, so only a request with a valid token learns that the player is
  // blocked.
  if (token->playerBlocked) return Refusal{403, "PLAYER_BLOCKED"};
  return std::nullopt;
}

// Endpoints for which an identical resend is answered with the first reply. For the others
// ResentReply answers REQUEST_REPLAYED.
bool Service::KeepsReply(Endpoint endpoint) {
  switch (endpoint) {
    case Endpoint::CouponUse:
    case Endpoint::PostboxItemUse:
    case Endpoint::PostboxItemSend:
    case Endpoint::PostboxFriendItemSend:
    case Endpoint::PostboxClear:
    case Endpoint::PostboxSubscriptionRegister:
    case Endpoint::PostboxSubscriptionCancel:
    case Endpoint::StorageSave:
    case Endpoint::RankingRecord:
    case Endpoint::UserBlock: return true;
    default: return false;
  }
}

// For these endpoints Verify does not store the mark, so the handler's write has to store mark and
// reply together and call ResentReply when the mark is already there, as HandleRanking does with
// RecordScoreOnce. An endpoint added here without such a write would run again on each resend.
// Each one listed is also in KeepsReply, without which its stored reply would not be given out.
bool Service::RemembersInItsWrite(Endpoint endpoint) {
  switch (endpoint) {
    case Endpoint::StorageSave:
    case Endpoint::CouponUse:
    case Endpoint::RankingRecord:
    case Endpoint::PostboxItemUse:
    case Endpoint::PostboxClear: return true;
    default: return false;
  }
}

ServiceReply Service::ResentReply(const VerifiedRequest& request) {
  const std::optional<SeenRequest> seen = storage_.FindRequest(request.mark.key);
  // The digest must match as well: the same signed data with a different body or device header has
  // the same key but does not get the kept reply.
  if (seen && KeepsReply(request.endpoint) && Crypto::ConstantTimeEquals(seen->digest, request.mark.digest)) {
    if (seen->reply) return {seen->reply->status, seen->reply->body};
    // The mark exists but has no reply: the first request is still running, or it ended before its
    // reply was kept.
    return ErrorReply(409, "REQUEST_PENDING");
  }
  return ErrorReply(403, "REQUEST_REPLAYED");
}

ServiceReply Service::Health() {
  if (!storage_.Ping(settings_.healthDeadline)) return ErrorReply(503, "STORAGE_UNAVAILABLE");
  return JsonReply({{"status", "ok"}});
}

ServiceReply Service::Dispatch(const VerifiedRequest& request) {
  // With no default case, a compiler that checks switches over enums can point out an endpoint
  // that has no handler here.
  switch (request.endpoint) {
    case Endpoint::AccessInit: return HandleAccessInit(*this, request);
    case Endpoint::Adid: return HandleAdid(*this, request);
    case Endpoint::StorageSave: return HandleStorageSave(*this, request);
    case Endpoint::StorageLoad: return HandleStorageLoad(*this, request);
    case Endpoint::CouponUse: return HandleCoupon(*this, request);
    case Endpoint::ForumThread: return HandleForum(*this, request);
    case Endpoint::UserBlock: return HandleUserBlock(*this, request);
    case Endpoint::PostboxItem:
    case Endpoint::PostboxItemUse:
    case Endpoint::PostboxItemSend:
    case Endpoint::PostboxFriendItemSend:
    case Endpoint::PostboxClear:
    case Endpoint::PostboxSubscriptionRegister:
    case Endpoint::PostboxSubscriptionCancel: return HandlePostbox(*this, request);
    case Endpoint::RankingRecord:
    case Endpoint::RankingOrder:
    case Endpoint::RankingMy:
    case Endpoint::RankingTopRecord:
    case Endpoint::RankingSeasonInfo: return HandleRanking(*this, request);
  }
  return ErrorReply(404, "UNKNOWN_ENDPOINT");
}

void Service::MaybeForgetExpired(std::int64_t now) {
  // fetch_add returns the count before this call, so the 1000th, 2000th and later thousandth calls
  // do the cleanup, and one thread alone sees each such number.
  if (handled_.fetch_add(1) % 1000 == 999) storage_.ForgetExpiredRequests(now);
}

ServiceReply Service::Handle(const ServiceRequest& request) {
  // Set after damaged storage was found. It comes before the health path, so /health also answers
  // 503 from then on.
  if (stopping_.load()) return ErrorReply(503, "SERVER_STOPPING");
  try {
    if (request.path == "/health") return Health();
    const auto endpoint = Route(request.path);
    if (!endpoint) return ErrorReply(404, "UNKNOWN_ENDPOINT");
    auto verified = Verify(*endpoint, request);
    if (auto* refusal = std::get_if<Refusal>(&verified)) return ErrorReply(refusal->status, refusal->code);
    if (auto* kept = std::get_if<ServiceReply>(&verified)) return *kept;
    const auto& ok = std::get<VerifiedRequest>(verified);
    ServiceReply reply = Dispatch(ok);
    // exchange hands the old value to a single thread, so the return of the storage is logged once
    // even when several requests succeed together.
    if (storageAway_.exchange(false)) Log::Warning("storage answers again");
    // Those requests keep their own reply in their write.
    if (KeepsReply(ok.endpoint) && !RemembersInItsWrite(ok.endpoint)) storage_.KeepReply(ok.mark.key, {reply.status, reply.body});
    MaybeForgetExpired(ok.now);
    return reply;
  } catch (const StorageCorrupt& e) {
    Log::Error(std::string("storage damaged, the server stops: ") + e.what());
    stopping_.store(true);
    return ErrorReply(500, "STORAGE_DAMAGED");
  } catch (const StorageUnavailable& e) {
    // One line when the storage goes away, one when it answers again: not one per request.
    if (!storageAway_.exchange(true)) {
      Log::Warning(std::string("storage unavailable, requests answer 503 until it returns: ") + e.what());
    }
    return ErrorReply(503, "STORAGE_UNAVAILABLE");
  } catch (const std::exception& e) {
    // The exception's text goes to the log only; the client gets a general code.
    Log::Error(std::string("a request failed: ") + e.what());
    return ErrorReply(500, "INTERNAL_ERROR");
  }
}

}  // namespace anvil::server
